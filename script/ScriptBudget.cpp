// The count hook that ends a local engine's script once its time budget is spent.
#include "ScriptBudget.h"

#include "CInterpreter.h"

#include <lua.hpp>

#include <atomic>

namespace {

constexpr int kCheckInstructions = 1000;  // a clock read per thousand instructions costs nothing measurable

std::atomic<long long> g_defaultLimitMs{5000};
thread_local ScriptBudget* t_current = nullptr;  // the budget armed last on this thread

}  // namespace

ScriptBudget::ScriptBudget(CInterpreter& engine, std::chrono::milliseconds limit)
    : m_engine(engine), m_state(engine.State()), m_deadline(Clock::now() + limit), m_previous(t_current)
{
    t_current = this;
    if (m_state)
        lua_sethook(m_state, Hook, LUA_MASKCOUNT, kCheckInstructions);
}

ScriptBudget::~ScriptBudget()
{
    if (m_state && m_engine.State() == m_state)
        lua_sethook(m_state, nullptr, 0, 0);
    t_current = m_previous;
}

std::chrono::milliseconds ScriptBudget::DefaultLimit() { return std::chrono::milliseconds(g_defaultLimitMs.load()); }

void ScriptBudget::SetDefaultLimit(std::chrono::milliseconds limit) { g_defaultLimitMs = limit.count(); }

ScriptBudget::Clock::time_point ScriptBudget::ThreadDeadline()
{
    return t_current ? t_current->m_deadline : Clock::time_point::max();
}

void ScriptBudget::Hook(lua_State* L, lua_Debug*)
{
    const ScriptBudget* budget = t_current;
    if (!budget || !budget->Expired())
        return;
    // from now on every instruction raises, so a pcall that caught the error cannot loop on
    lua_sethook(L, Hook, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s", kExpiredMessage);
}

ScriptBudget::Pause::Pause() : m_budget(t_current), m_start(Clock::now()) {}

ScriptBudget::Pause::~Pause()
{
    if (m_budget && t_current == m_budget)
        m_budget->m_deadline += Clock::now() - m_start;
}
