// The vision-tool kinds with their display names, and the kind tests every layer uses.
#pragma once

#include "SightTypes.h"

#include <QString>

/// One row of the vision-tool table; the table ends with {-1, nullptr}.
struct VisionToolKindRow {
    int kind;
    const char* name;  ///< UTF-8 display name
};

/// The 23 vision-tool kinds in menu order, then the terminator row.
extern const VisionToolKindRow VisionToolKindTable[24];

/// True when the kind is a row of VisionToolKindTable. Pure.
bool IsVisionToolKind(int kind);
/// True for -4096 <= kind < 0. Pure.
bool IsMarkKind(int kind);
/// True for 2305..2433 and 1801..1929. Kind 1894 is a vision tool inside the area range, so a
/// category decision must ask IsVisionToolKind first (ElementCategoryOf does). Pure.
bool IsMeasureElementKind(int kind);

/// Rows before the terminator (23).
int GetVisionToolCount();
/// Display name of a vision-tool kind; empty when the kind is not in the table. Also stored in `out`.
QString GetVisionToolName(QString& out, int kind);

/// The category of a kind: tools first, then marks, then measuring elements; EC_NONE otherwise.
ELEM_CATEGORY ElementCategoryOf(int kind);
/// The list bit of a kind's category; 0 for no category.
int ListBitOf(int kind);
/// The list bit of a category (0x2000 measuring 1, 0x4000 marks 2, 0x8000 tools 4); 0 for others.
int ListBitOfCategory(int category);
/// Line (2305..2384), angle (2385..2433) or area (1801..1929); None for vision tools and all others.
MeasureFamily MeasureFamilyOf(int kind);
/// The matching tools 614..622, which carry an area object of their own.
bool IsMatchToolKind(int kind);
