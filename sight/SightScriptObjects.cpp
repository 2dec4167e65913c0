// The sight's objects and picture for the calculator and the query page.
#include "SightScriptObjects.h"

#include "CSightView.h"
#include "CUCObj.h"
#include "VisionToolKindTable.h"

std::vector<ScriptCanvasObject> SightScriptObjects(const CSightView& view)
{
    std::vector<ScriptCanvasObject> objects;
    // List selector 0 walks the display list; null entries are skipped, so the vector can be
    // shorter than the count.
    const int count = view.GetUCCount(0);
    for (int i = 0; i < count; ++i) {
        CUCObj* object = view.GetUCAt(i, 0);
        if (!object)
            continue;
        const int kind = object->GetSubclassType();
        objects.push_back({object->GetName(), kind, object->GetResult(), IsVisionToolKind(kind)});
    }
    return objects;
}

ScriptImage SightQueryImage(CSightView& view)
{
    CPickBox* box = view.GetPickBox(1);
    if (box->IsVisible())
        return ScriptImage(box->GetImage());
    // The clone is made under the frame lock so the frame cannot change mid-copy; without a fed
    // frame the result holds null.
    view.LockFrame(0);
    ScriptImage copy(view.IsFrameFeeded() ? zkCloneImage(view.GetCurFrame()) : nullptr);
    view.UnlockFrame(0);
    return copy;
}
