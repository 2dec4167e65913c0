// How the sight navigator names an element: its category and item text by kind and name.
#pragma once

#include <QString>

/// The navigator's entry of an element: its category (ELEM_CATEGORY) and the item text.
struct NavigatorEntry {
    int category = 0;
    QString text;
};

/// Measuring elements "线形:n", "角度:n", "面形:n" (0x2000); vision tools "tool name:n" (0x8000);
/// marks by kind ("位置标记:n", "文本标签:n", ...; a mark of another kind by its bare name, 0x4000). Pure.
NavigatorEntry NavigatorEntryOf(int kind, const QString& name);
