// A Lua state for one query statement: no way out to files, programs or code loading, bounded in
// memory and in time.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

struct lua_State;
struct lua_Debug;

/// Owns one Lua 5.3 state with the base (without load, loadstring, dofile, loadfile, require and
/// print), string (without the pattern functions, whose backtracking no instruction count can
/// stop; `find` searches plainly), table (`move`, `insert` and `remove` refuse more than 2^24
/// elements, as their C loops are out of the hook's reach), math and utf8 libraries; no io, os,
/// package, debug or coroutine. Allocation stops at the memory limit ("not enough memory"). A
/// count hook ends the script once the time budget (counted from Open) is spent, and
/// LuaBudgetGuards keeps pcall, xpcall's handler and __gc finalizers from carrying it past that.
/// Thread: one thread at a time.
class QuerySandbox {
public:
    static constexpr std::chrono::milliseconds kDefaultBudget{5000};
    static constexpr std::size_t kDefaultMemoryLimit = 64u << 20;
    /// The error text once the time budget is spent.
    static constexpr const char* kTimeoutText = "脚本运行超时，已中止";

    QuerySandbox();
    ~QuerySandbox();
    QuerySandbox(const QuerySandbox&) = delete;
    QuerySandbox& operator=(const QuerySandbox&) = delete;

    /// Creates the state; false when there is no memory for it.
    bool Open(std::chrono::milliseconds budget = kDefaultBudget, std::size_t memoryLimit = kDefaultMemoryLimit);
    /// The open state, or nullptr.
    lua_State* State() const { return m_state; }
    /// True once the budget is spent.
    bool Expired() const;
    /// Releases the state (also done by the destructor).
    void Close();

    /// The sandbox that owns `L`, or nullptr.
    static QuerySandbox* FromState(lua_State* L);

private:
    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    static void CountHook(lua_State* L, lua_Debug* ar);

    lua_State* m_state = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    std::size_t m_memoryLimit = kDefaultMemoryLimit;
    std::size_t m_memoryUsed = 0;
    bool m_expired = false;
};
