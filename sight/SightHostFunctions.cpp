// sight_world, sight_snapshot, sight_inspect, caliber_move and caliber_inspect.
#include "SightHostFunctions.h"

#include "CInterpreteZol.h"
#include "CSightView.h"
#include "CUCObj.h"
#include "ScriptGlobals.h"
#include "ScriptHostFunctions.h"
#include "ScriptMailFunctions.h"
#include "ToolAccess.h"
#include "ZkImageFile.h"
#include "ZkImageRec.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Null when the handle at `index` does not resolve to a CSightView; each function below turns that
// into its failure result.
CSightView* ViewArgument(lua_State* L, int index) { return CInterpreter::ResolveHandle<CSightView>(L, index); }

// The tool at `index` when it is one of the view's tools; nullptr otherwise.
CUCObj* ToolOfView(lua_State* L, CSightView* view, int index)
{
    CUCObj* tool = CInterpreter::ResolveHandle<CUCObj>(L, index);
    if (!view || !tool)
        return nullptr;
    const SightElementList& tools = view->GetToolList();
    // Compares raw pointers against the view's own tool list, so a tool handle that resolves but
    // belongs to another sight is refused.
    const bool onView = std::any_of(tools.begin(), tools.end(), [tool](const auto& t) { return t.get() == tool; });
    return onView ? tool : nullptr;
}

void PushPoint(lua_State* L, double x, double y)
{
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, y);
    lua_setfield(L, -2, "y");
}

// ParsePos reads the image point from argument 2 and the robot map converts it; on any failure
// (run guard, view or position) the pushed point is {x=0, y=0}.
int ScriptSightWorld(lua_State* L)
{
    double u = 0, v = 0, x = 0, y = 0;
    CSightView* view = ScriptRunGuard() ? ViewArgument(L, 1) : nullptr;
    if (view && CInterpreter::ParsePos(L, 2, &u, &v))
        view->RobotMap().ImageToRobot(u, v, &x, &y);
    PushPoint(L, x, y);
    return 1;
}

int ScriptSightSnapshot(lua_State* L)
{
    // Argument 2 must be the file name string; nothing is returned to the script in any case.
    if (!ScriptRunGuard() || lua_type(L, 2) != LUA_TSTRING)
        return 0;
    CSightView* view = ViewArgument(L, 1);
    // The shared frame buffer is reused by every call; the save or inspection happens only when
    // CopyCurrentFrame filled it.
    ZkImageRec* image = ScriptFrameImage.load();
    if (view && image && view->CopyCurrentFrame(image))
        zkSaveImage(image, lua_tostring(L, 2), nullptr, 0);
    return 0;
}

int ScriptSightInspect(lua_State* L)
{
    if (!ScriptRunGuard())
        return 0;
    CSightView* view = ViewArgument(L, 1);
    ZkImageRec* image = ScriptFrameImage.load();
    if (view && image && view->CopyCurrentFrame(image))
        view->InspectFrame(image);
    return 0;
}

int ScriptCaliberMove(lua_State* L)
{
    // All four arguments must be numeric before any handle is resolved; arguments 3 and 4 are the
    // offsets.
    if (!ScriptRunGuard() || !lua_isnumber(L, 1) || !lua_isnumber(L, 2) || !lua_isnumber(L, 3) || !lua_isnumber(L, 4))
        return 0;
    CSightView* view = ViewArgument(L, 1);
    CUCObj* tool = ToolOfView(L, view, 2);
    const double dx = lua_tonumber(L, 3), dy = lua_tonumber(L, 4);
    // A NaN, an infinity or an offset beyond 1e7 on either axis leaves the tool in place, e.g. dx
    // = 2e7 returns without moving.
    if (!tool || !std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) > 1e7 || std::fabs(dy) > 1e7)
        return 0;
    // The move runs only while the view's UI lock is held.
    view->LockUI();
    tool->Move(dx, dy);
    view->UnlockUI();
    return 0;
}

int ScriptCaliberInspect(lua_State* L)
{
    bool passed = false;
    // A failed guard or argument check leaves view null, so ToolOfView gives null and the function
    // pushes false.
    CSightView* view = ScriptRunGuard() && lua_isnumber(L, 1) && lua_isnumber(L, 2) ? ViewArgument(L, 1) : nullptr;
    CUCObj* tool = ToolOfView(L, view, 2);
    if (tool) {
        view->LockUI();  // the UI lock before the frame lock, as everywhere
        view->LockFrame(0);
        // Without a current frame the tool is neither shot nor inspected and the result stays
        // false; the locks are still released in reverse order.
        if (ZkImage frame = view->GetCurFrame()) {
            tool->Shot(frame);
            int error = -1;
            // Only an Inspect result of 1 counts as a pass; the error code is not passed on.
            passed = tool->Inspect(&error) == 1;
        }
        view->UnlockFrame(0);
        view->UnlockUI();
        // Readings reach the reading bank only after both locks are released, only on a pass, and
        // only when the engine behind L is a CInterpreteZol.
        if (passed)
            if (auto* engine = dynamic_cast<CInterpreteZol*>(CInterpreter::FromState(L)))
                engine->SetReadingBank(view->GetName(), QString::fromStdString(tool->GetName()), tool->GetResult());
    }
    lua_pushboolean(L, passed);
    return 1;
}

// An image argument resolves first as a tool-image tag, giving the image the tool cut from its
// latest shot, and otherwise as a plain image handle.
ZkImageRec* SightImageResolver(lua_State* L, int index)
{
    if (const void* tool = CInterpreter::ResolveAs<ToolImageTag>(L, index))
        return ToolImageOf(static_cast<const CUCObj*>(tool));
    return CInterpreter::ResolveHandle<ZkImageRec>(L, index);
}

const ScriptHostFunction kSightFunctions[] = {
    {"sight_world", ScriptSightWorld},     {"sight_snapshot", ScriptSightSnapshot},
    {"sight_inspect", ScriptSightInspect}, {"caliber_move", ScriptCaliberMove},
    {"caliber_inspect", ScriptCaliberInspect},
};

}  // namespace

// The image resolver is installed before any name; registration stops at the first name
// RegExtender refuses and returns false, leaving earlier names registered.
bool RegisterSightFunctions(CInterpreter& engine)
{
    SetScriptImageResolver(SightImageResolver);
    for (const ScriptHostFunction& entry : kSightFunctions)
        if (!engine.RegExtender(entry.name, entry.function))
            return false;
    return true;
}
