// The local engines' time budget: endless loops, delay, a caught error, a waiting box, and its removal.
#include "CInterpreteZol.h"
#include "MessageBoxSeam.h"
#include "ScriptBudget.h"
#include "ScriptHostFunctions.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs `chunk` in `engine`; the error text, or "" when it ran through.
std::string RunChunk(CInterpreter& engine, const std::string& chunk)
{
    // The stack is emptied on both paths, so every run starts from an empty stack.
    lua_State* L = engine.State();
    if (luaL_dostring(L, chunk.c_str()) == LUA_OK) {
        lua_settop(L, 0);
        return std::string();
    }
    std::string error = lua_tostring(L, -1);
    lua_settop(L, 0);
    return error;
}

// A box that the user takes a while to close.
class SlowBoxes : public MessageBoxHost {
public:
    // Each box takes 300 ms, longer than the 200 ms budget below, so the chunk can only finish if
    // time spent in boxes is not counted.
    MsgAnswer Ask(const MessageRequest&) override
    {
        std::this_thread::sleep_for(300ms);
        ++shown;
        return MsgAnswer::Ok;
    }
    int shown = 0;
};

}  // namespace

TEST(ScriptBudget, EndsLoopsDelaysAndCaughtErrors)
{
    // Besides the plain loop and delays, pcall and coroutines inside a loop must not absorb the
    // expiry: the budget error has to reach the outer chunk each time.
    const char* scripts[] = {
        "while true do end",
        "delay(60000)",
        "while true do delay(1) end",
        "while true do pcall(function() while true do end end) end",
        "local co = coroutine.wrap(function() while true do end end) co()",
        "while true do pcall(coroutine.wrap(function() while true do end end)) end",
    };
    for (const char* script : scripts) {
        CInterpreteZol engine;
        ASSERT_TRUE(engine.Open());
        ASSERT_TRUE(RegisterScriptExtenders(engine));
        const auto start = Clock::now();
        // 150 ms of budget against a 2 s ceiling leaves room for a slow machine.
        const ScriptBudget budget(engine, 150ms);
        const std::string error = RunChunk(engine, script);
        EXPECT_NE(error.find(ScriptBudget::kExpiredMessage), std::string::npos) << script << ": " << error;
        EXPECT_LT(Clock::now() - start, 2s) << script;
        EXPECT_TRUE(budget.Expired());
    }
}

TEST(ScriptBudget, AWaitingBoxDoesNotCountAndTheHookLeavesWithTheBudget)
{
    SlowBoxes boxes;
    SetMessageBoxHost(&boxes);
    CInterpreteZol engine;
    ASSERT_TRUE(engine.Open());
    ASSERT_TRUE(RegisterScriptExtenders(engine));
    {
        const ScriptBudget budget(engine, 200ms);
        // Two boxes take 600 ms in all, past the 200 ms budget, yet the chunk finishes without an
        // error.
        EXPECT_EQ(RunChunk(engine, "msgwin('a') msgwin('b') for i = 1, 1000 do end"), "");
        EXPECT_EQ(boxes.shown, 2);
        EXPECT_NE(ScriptBudget::ThreadDeadline(), Clock::time_point::max());
    }
    SetMessageBoxHost(nullptr);
    // Destroying the budget resets the thread's deadline to max and removes the engine's hook.
    EXPECT_EQ(ScriptBudget::ThreadDeadline(), Clock::time_point::max());
    EXPECT_EQ(lua_gethook(engine.State()), nullptr);
    const auto start = Clock::now();
    // With no budget, delay sleeps its full 50 ms.
    EXPECT_EQ(RunChunk(engine, "delay(50) for i = 1, 100000 do end"), "");  // no budget: delay sleeps its time
    EXPECT_GE(Clock::now() - start, 50ms);
}
