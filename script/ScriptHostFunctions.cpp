// The host functions delay, trace and zol_*, the stop hook, and their registration tables.
#include "ScriptHostFunctions.h"

#include "AppGlobals.h"
#include "AppMessages.h"
#include "CInterpreter.h"
#include "LogLine.h"
#include "MessageBoxSeam.h"
#include "ScriptBudget.h"
#include "ScriptRunHost.h"

#include <lua.hpp>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The sleep slice of ScriptSleep and the wait slice of msgwin. It bounds how late either notices
// ScriptStopping to about 20 ms.
constexpr int kSleepSliceMs = 20;
// StopHook runs once per this many Lua instructions.
constexpr int kStopHookInstructions = 1000;

// Atomic, because SetScriptTraceReceiver may be called on any thread while scripts trace on
// another.
std::atomic<QObject*> g_traceReceiver{nullptr};

bool RunGuard() { return ScriptStopping.load() == 0 && SystemStatus.load() == 1; }

// "%f" gives six decimals and a trailing blank. For example, 2.5 becomes "2.500000 ".
std::string NumberText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f ", value);
    return text;
}

// The key/value text of a table, nested tables included; the stack is as it was afterwards.
void AppendTableText(lua_State* L, int index, std::string& out, int depth)
{
    // Made absolute because the pushes below shift negative indices.
    index = lua_absindex(L, index);
    // Needs room for the key, the value and a nested call's nil. Beyond depth 16 the table is left
    // out silently.
    if (depth > 16 || !lua_checkstack(L, 3))
        return;  // a table that holds itself would never end
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        const bool textKey = lua_type(L, -2) == LUA_TSTRING;
        const int type = lua_type(L, -1);
        if (type == LUA_TTABLE) {
            // A table value under a string key prints the key with no colon, then the nested
            // contents.
            if (textKey)
                out += lua_tostring(L, -2);
            AppendTableText(L, -1, out, depth + 1);
        } else {
            if (textKey) {
                // lua_tostring is used on the key only when it is a string. Converting a number
                // key in place would disturb lua_next.
                out += lua_tostring(L, -2);
                out += ':';
            }
            if (type == LUA_TBOOLEAN)
                out += lua_toboolean(L, -1) ? "true " : "false ";
            else if (type == LUA_TNUMBER)
                out += NumberText(lua_tonumber(L, -1));
            else if (type == LUA_TSTRING)
                out += lua_tostring(L, -1);
            else
                out += std::string(lua_typename(L, type)) + ' ';
        }
        // Pops the value only. The key must stay on the stack for the next lua_next.
        lua_pop(L, 1);
    }
}

// Renders every argument in order and empties the stack. ScriptTrace calls it before it checks for
// a receiver, so the arguments are consumed either way.
std::string ValuesText(lua_State* L)
{
    std::string out;
    const int top = lua_gettop(L);
    for (int i = 1; i <= top; ++i) {
        switch (lua_type(L, i)) {
        case LUA_TNIL: out += "Null "; break;
        case LUA_TBOOLEAN: out += lua_toboolean(L, i) ? "true " : "false "; break;
        // Light userdata prints as "userdata" with two blanks. Other userdata, functions and
        // threads take the default branch.
        case LUA_TLIGHTUSERDATA: out += "userdata  "; break;
        case LUA_TNUMBER: out += NumberText(lua_tonumber(L, i)); break;
        case LUA_TSTRING: out += lua_tostring(L, i); break;
        case LUA_TTABLE:
            AppendTableText(L, i, out, 0);
            out += "   ";
            break;
        default: out += std::string(luaL_typename(L, i)) + ' '; break;
        }
    }
    lua_settop(L, 0);
    return out;
}

// Reads only the top argument. When that is not a number, there is no pause, but the budget is
// still checked.
int ScriptDelay(lua_State* L)
{
    if (ScriptStopping.load() != 0 || lua_gettop(L) < 1)
        return 0;
    int isNumber = 0;
    const double ms = lua_tonumberx(L, -1, &isNumber);
    if (isNumber)
        ScriptSleep(ms);
    // ScriptSleep ends at the budget's deadline. A pause cut short by it raises here, so the
    // script stops instead of running on past its limit.
    if (ScriptBudget::ThreadExpired())
        return luaL_error(L, "%s", ScriptBudget::kExpiredMessage);  // the pause ended with the budget
    return 0;
}

// A box asked for by a script on another thread; the GUI drops it when the script gave up waiting.
struct MessageBoxRequest {
    std::mutex mutex;  // guards done, abandoned
    std::condition_variable answered;
    bool done = false;
    bool abandoned = false;
};

void ShowScriptBox(const QString& text) { ShowMessage(text, MsgButtons::Ok, MsgIcon::None, QStringLiteral("KTR")); }

// The box shows the top argument when it is a string or a number. Anything else shows an empty
// box.
int ScriptMsgWin(lua_State* L)
{
    QString text;
    const int top = lua_gettop(L);
    if (top >= 1 && (lua_type(L, top) == LUA_TSTRING || lua_type(L, top) == LUA_TNUMBER))
        text = QString::fromUtf8(lua_tostring(L, top));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return 0;
    // On the GUI thread the box is modal and shown at once. The Pause keeps the waiting time out
    // of this thread's ScriptBudget.
    if (QThread::currentThread() == app->thread()) {
        const ScriptBudget::Pause waitingForUser;
        ShowScriptBox(text);
        return 0;
    }
    // Shared by the waiting script and the queued lambda, so the request lives until whichever
    // side finishes last.
    auto request = std::make_shared<MessageBoxRequest>();
    QMetaObject::invokeMethod(
        app,
        [request, text] {
            {
                std::lock_guard<std::mutex> lock(request->mutex);
                if (request->abandoned)
                    return;
            }
            ShowScriptBox(text);
            std::lock_guard<std::mutex> lock(request->mutex);
            request->done = true;
            request->answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(request->mutex);
    // Waits in 20 ms slices instead of indefinitely, so a ScriptStopping set while the box is open
    // is still seen.
    while (!request->done) {
        if (ScriptStopping.load() != 0) {
            // Set under the lock. The GUI either sees it and skips the box, or it has already
            // begun showing one whose done flag nobody waits for.
            request->abandoned = true;  // a stopping run does not wait for the operator
            break;
        }
        request->answered.wait_for(lock, std::chrono::milliseconds(kSleepSliceMs));
    }
    return 0;
}

// Sleeps 1 ms before every answer, so a script that polls this in a loop yields the CPU.
int ScriptShakeWithEngine(lua_State* L)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lua_pushboolean(L, RunGuard());
    return 1;
}

int ScriptTrace(lua_State* L)
{
    const std::string values = ValuesText(L);
    QObject* receiver = g_traceReceiver.load();
    if (!receiver)
        return 0;
    // A call without arguments, or with only empty strings, logs "(null)".
    const QString text = QStringLiteral("trace -> %1")
                             .arg(values.empty() ? QStringLiteral("(null)") : QString::fromStdString(values));
    // Posted rather than called directly, because trace may run off the receiver's thread.
    PostAppMessage(receiver, MsgLogLine, 0, 0, std::make_unique<LogLine>(0, text));
    return 0;
}

// The three zol functions share their guard and their handle; the run host catches its own errors,
// and anything that still escapes stays on this side of the Lua call.
template <void (ScriptRunHost::*Action)()>
int ScriptZol(lua_State* L)
{
    // Acts only while the run is active and not stopping. Otherwise it returns with no results.
    if (!RunGuard())
        return 0;
    // The first argument must resolve to a ScriptRunHost. Any other value makes the call a silent
    // no-op.
    ScriptRunHost* host = CInterpreter::ResolveHandle<ScriptRunHost>(L, 1);
    if (!host)
        return 0;
    // A C++ exception must not unwind through Lua's C frames, so every exception is caught and
    // only logged.
    try {
        (host->*Action)();
    } catch (...) {
        qWarning("a zol host function failed");
    }
    return 0;
}

// luaL_error does not return. The running script ends with "script stopped" unless a pcall catches
// it.
void StopHook(lua_State* L, lua_Debug*)
{
    if (ScriptStopping.load() != 0)
        luaL_error(L, "script stopped");
}

// The registration order is the order of these tables.
const ScriptHostFunction kExtenders[] = {
    {"delay", ScriptDelay},
    {"msgwin", ScriptMsgWin},
    {"trace", ScriptTrace},
};
const ScriptHostFunction kZolFunctions[] = {
    {"zol_snapshot", ScriptZol<&ScriptRunHost::ZolSnapshot>},
    {"zol_inspect", ScriptZol<&ScriptRunHost::ZolInspect>},
    {"zol_refresh", ScriptZol<&ScriptRunHost::ZolRefresh>},
};

// Registers in table order and stops at the first failure. Entries registered before it stay
// registered.
template <std::size_t N>
bool RegisterAll(CInterpreter& engine, const ScriptHostFunction (&table)[N])
{
    for (const ScriptHostFunction& entry : table)
        if (!engine.RegExtender(entry.name, entry.function))
            return false;
    return true;
}

}  // namespace

bool RegisterScriptExtenders(CInterpreter& engine) { return RegisterAll(engine, kExtenders); }

bool RegisterZolFunctions(CInterpreter& engine) { return RegisterAll(engine, kZolFunctions); }

bool RegisterShakeFunction(CInterpreter& engine)
{
    return engine.RegExtender("_shake_with_engine_", ScriptShakeWithEngine) != 0;
}

bool ScriptRunGuard() { return RunGuard(); }

void InstallScriptStopHook(CInterpreter& engine)
{
    // An engine with no open state gets no hook. The hook lives on the state, so a fresh Open
    // needs a new call.
    if (lua_State* L = engine.State())
        lua_sethook(L, StopHook, LUA_MASKCOUNT, kStopHookInstructions);
}

void SetScriptTraceReceiver(QObject* receiver) { g_traceReceiver = receiver; }
QObject* ScriptTraceReceiver() { return g_traceReceiver.load(); }

void ScriptSleep(double ms)
{
    // A NaN, an infinity or a negative value returns at once, before any conversion to a duration.
    if (!std::isfinite(ms) || ms < 0)
        return;  // delay(0/0), delay(-1): no pause, and no NaN turned into a duration
    using Clock = std::chrono::steady_clock;
    // Any smaller positive value still sleeps 1 ms. For example, delay(0) and delay(0.2) both
    // pause 1 ms.
    const double wanted = std::max(ms, 1.0);
    // a local engine's budget ends the pause with it; the run's engine has none
    const auto end = std::min(ScriptBudget::ThreadDeadline(),
                              Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double, std::milli>(std::min(wanted, 1e12))));
    // Ends without waiting further once ScriptStopping becomes nonzero.
    while (ScriptStopping.load() == 0) {
        const auto now = Clock::now();
        if (now >= end)
            return;
        // Sleeps the remaining time or one 20 ms slice, whichever is shorter.
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, std::chrono::milliseconds(kSleepSliceMs)));
    }
}
