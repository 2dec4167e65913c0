// Factories that make a new, not yet created, element from its kind.
#pragma once

#include <QString>

class CCaliber;
class CUCObj;

/// A new vision tool of a table kind, with its name prefix in `prefix`; null for any other kind,
/// `prefix` then "unknown". The caller owns the tool and calls its `Create`.
CCaliber* CreateVisionTool(int kind, QString& prefix);
/// A new line or angle measuring element of a kind with a class; null otherwise.
CUCObj* CreateLineElement(int kind);
/// A new area measuring element of a kind with a class; null otherwise (1805, 1806, 1811, 1813
/// and every vision-tool kind included).
CUCObj* CreateAreaElement(int kind);
/// A new mark of one of the eight mark kinds; null otherwise.
CUCObj* CreateMarkElement(int kind);
/// The spare list holds nothing: null for every kind.
CUCObj* CreateSpareElement(int kind);
