// Kind-specific access to the tool classes: search areas, cut images and run display styles.
#include "ToolAccess.h"

#include "CAreaCal.h"
#include "CMatchCal.h"
#include "VisionToolKindTable.h"

namespace {

// Kinds whose tool is itself a CAreaCal holding the cut image; matching kinds keep theirs in a
// separate area object.
bool IsAreaImageKind(int kind)
{
    switch (kind) {
    case 358: case 359: case 360: case 870: case 1126: case 1127: case 1385: case 1894: return true;
    default: return false;
    }
}

}  // namespace

__zk_rect KeepInCanvasRect(const CUCObj* element)
{
    // For matching kinds the search area's rectangle replaces the element's own; if the cast
    // fails, the element's rectangle is used.
    if (IsMatchToolKind(element->GetSubclassType())) {
        if (const auto* match = dynamic_cast<const CMatchCal*>(element))
            return match->GetArea()->GetCurRect();
    }
    return element->GetCurRect();
}

ZkImage ToolImageOf(const CUCObj* tool)
{
    if (!tool)
        return nullptr;
    const int kind = tool->GetSubclassType();
    // The area kinds and the matching range 614..622 do not overlap, so the order of these two
    // tests does not change the result.
    if (IsAreaImageKind(kind)) {
        const auto* area = dynamic_cast<const CAreaCal*>(tool);
        return area ? area->GetImage() : nullptr;
    }
    if (IsMatchToolKind(kind)) {
        const auto* match = dynamic_cast<const CMatchCal*>(tool);
        return match ? match->GetArea()->GetImage() : nullptr;
    }
    return nullptr;
}

bool HasToolImage(const CUCObj* tool)
{
    // Uses the same kind tests as ToolImageOf but not its casts, so true here does not promise a
    // non-null image.
    return tool && (IsAreaImageKind(tool->GetSubclassType()) || IsMatchToolKind(tool->GetSubclassType()));
}

void ApplyRunDisplayStyle(CUCObj* tool, bool running)
{
    const int kind = tool->GetSubclassType();
    // Only four area kinds have run styles: 358 and 359 use style 12 while running, 1126 and 1127
    // use 1, and all four use 0 when stopped; matching kinds switch between 5 and 3.
    if (kind == 358 || kind == 359 || kind == 1126 || kind == 1127) {
        if (auto* area = dynamic_cast<CAreaCal*>(tool))
            area->SetDisplayStyle(kind <= 359 ? (running ? 12 : 0) : (running ? 1 : 0));
    } else if (IsMatchToolKind(kind)) {
        if (auto* match = dynamic_cast<CMatchCal*>(tool))
            match->SetDisplayStyle(running ? 5 : 3);
    }
}
