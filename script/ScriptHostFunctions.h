// The host functions a project script calls: pauses, trace lines and the run's zol functions.
#pragma once

class CInterpreter;
class QObject;
struct lua_State;

/// One host function by its script name, as the registration tables list them.
struct ScriptHostFunction {
    const char* name;
    int (*function)(lua_State*);
};

/// Registers the common host functions in their order (delay, trace) on an open engine. False
/// when one cannot be registered.
bool RegisterScriptExtenders(CInterpreter& engine);
/// Registers zol_snapshot, zol_inspect and zol_refresh, which act on the ScriptRunHost that
/// their argument resolves to.
bool RegisterZolFunctions(CInterpreter& engine);

/// Makes a running script raise an error soon after ScriptStopping becomes 1, so no script loop
/// outlives the run's stop. On an open engine; again after every Open.
void InstallScriptStopHook(CInterpreter& engine);

/// The window trace lines go to (the run's main window); nullptr drops them. Thread: any.
void SetScriptTraceReceiver(QObject* receiver);
QObject* ScriptTraceReceiver();

/// delay's pause: max(ms, 1) milliseconds in short slices, ending early once ScriptStopping is 1.
/// Thread: any.
void ScriptSleep(double ms);
