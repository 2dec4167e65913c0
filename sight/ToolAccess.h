// Kind-specific access to tools that the sight model needs: search areas, cut images, run styles.
#pragma once

#include "ZkImage.h"
#include "ZkTypes.h"

class CAreaCal;
class CUCObj;

/// The rectangle the sight keeps inside the canvas: a matching tool's search area, otherwise the
/// element's current rectangle.
__zk_rect KeepInCanvasRect(const CUCObj* element);
/// The image a tool cut from its last shot (area tools, matching tools' search area); null for
/// other kinds.
ZkImage ToolImageOf(const CUCObj* tool);
/// Whether the tool's kind cuts an image from its shot (ToolImageOf can give one).
bool HasToolImage(const CUCObj* tool);
/// Applies the running (true) or stopped display style of the tool's kind; other kinds untouched.
void ApplyRunDisplayStyle(CUCObj* tool, bool running);
