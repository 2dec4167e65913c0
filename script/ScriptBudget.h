// The time budget of a local script engine (the calculator's, the query page's).
#pragma once

#include <chrono>

class CInterpreter;
struct lua_Debug;
struct lua_State;

/// While alive, limits how long the engine's scripts may run: a count hook raises
/// kExpiredMessage once the limit has passed (every instruction from then on, so a script that
/// catches the error with pcall still ends), and delay's pause ends at the deadline. Time spent
/// in a message box the script opened (msgwin) does not count. Arm it after Open and before
/// loading, so a file's top level is limited too; the destructor removes the hook.
/// Thread: the one that runs the engine (the GUI thread); budgets on one thread may nest.
class ScriptBudget {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr const char* kExpiredMessage = "脚本运行超时，已中止";

    /// Arms the budget on `engine`'s open state (nothing to limit when it has none).
    explicit ScriptBudget(CInterpreter& engine, std::chrono::milliseconds limit = DefaultLimit());
    ~ScriptBudget();
    ScriptBudget(const ScriptBudget&) = delete;
    ScriptBudget& operator=(const ScriptBudget&) = delete;

    /// Whether the limit has passed (a failed call then failed because of it).
    bool Expired() const { return Clock::now() >= m_deadline; }

    /// The limit budgets take when none is given: 5 s unless SetDefaultLimit changed it.
    static std::chrono::milliseconds DefaultLimit();
    /// Changes the default limit (tests shorten it). Thread: any, before the budgets it affects.
    static void SetDefaultLimit(std::chrono::milliseconds limit);

    /// The deadline of the budget armed last on this thread, or Clock::time_point::max().
    static Clock::time_point ThreadDeadline();
    /// Whether this thread's budget has run out (false without one).
    static bool ThreadExpired() { return Clock::now() >= ThreadDeadline(); }

    /// While alive, the clock of this thread's budget stands still (a box waits for the user).
    class Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        ScriptBudget* m_budget;
        Clock::time_point m_start;
    };

private:
    static void Hook(lua_State* L, lua_Debug* ar);

    CInterpreter& m_engine;
    lua_State* m_state;
    Clock::time_point m_deadline;
    ScriptBudget* m_previous;
};
