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

/// Registers the common host functions in their order (delay, msgwin, trace) on an open engine.
/// False when one cannot be registered. msgwin shows its box at once on the GUI thread; on any
/// other thread it asks the GUI and waits until the box is closed or ScriptStopping is 1.
bool RegisterScriptExtenders(CInterpreter& engine);
/// Registers zol_snapshot, zol_inspect and zol_refresh, which act on the ScriptRunHost that
/// their argument resolves to.
bool RegisterZolFunctions(CInterpreter& engine);

/// Registers "_shake_with_engine_": sleeps 1 ms, then answers whether the run guard holds.
bool RegisterShakeFunction(CInterpreter& engine);
/// The run guard of the host functions: ScriptStopping 0 and SystemStatus 1. Thread: any.
bool ScriptRunGuard();

/// Makes a running script raise an error soon after ScriptStopping becomes 1, so no script loop
/// outlives the run's stop. On an open engine; again after every Open.
void InstallScriptStopHook(CInterpreter& engine);

/// The window trace lines go to (the run's main window); nullptr drops them. Thread: any.
void SetScriptTraceReceiver(QObject* receiver);
QObject* ScriptTraceReceiver();

/// delay's pause: max(ms, 1) milliseconds in short slices (none for a negative or non-finite ms),
/// ending early once ScriptStopping is 1
/// or at the deadline of this thread's ScriptBudget.
/// Thread: any.
void ScriptSleep(double ms);
