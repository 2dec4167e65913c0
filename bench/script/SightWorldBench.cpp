// sight_world through the real engine (the run guard, the view handle, the point, the view's
// affine map) against a bare C function that reads the same point and builds the same {x, y} table.
//
// BM_BareWorld and BM_SightWorld: a Lua loop of 1000 calls per iteration (ns_per_call).
// Goal: sight_world at most 1.5 times the bare function (ratio, printed at the end).
#include "AppGlobals.h"
#include "CInterpreteZol.h"
#include "CSightView.h"
#include "SightHostFunctions.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kCallsPerIteration = 1000;
constexpr double kGoalRatio = 1.5;

double g_bareNs = 0;
double g_worldNs = 0;

// What sight_world does without the guard, the handle and the map.
int BareWorld(lua_State* L)
{
    lua_getfield(L, 2, "x");
    const double x = lua_tonumber(L, -1);
    lua_getfield(L, 2, "y");
    const double y = lua_tonumber(L, -1);
    lua_pop(L, 2);
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, y);
    lua_setfield(L, -2, "y");
    return 1;
}

// One engine with a calibrated sight registered as the run registers it.
class WorldEngine {
public:
    WorldEngine()
    {
        m_view.SetName(QStringLiteral("sight1"));
        CRobotSpaceMap& map = m_view.RobotMap();
        const double affine[6] = {0.05, 0.001, 12.5, -0.002, 0.05, -40.0};
        std::copy(std::begin(affine), std::end(affine), map.m_affine);
        map.m_affineCalibrated = true;
        m_engine.Open();
        m_ok = RegisterSightFunctions(m_engine) && m_engine.RegHandle<CSightView>("__SIGHT1_HANDLE__", &m_view) &&
               m_engine.RegExtender("bare_world", BareWorld);
        const char* chunk =
            "P = {x = 812.5, y = 403.25}\n"
            "function loop_world(n) local h = __SIGHT1_HANDLE__ for i = 1, n do local p = sight_world(h, P) end end\n"
            "function loop_bare(n) local h = __SIGHT1_HANDLE__ for i = 1, n do local p = bare_world(h, P) end end\n"
            "local p = sight_world(__SIGHT1_HANDLE__, P)\n"
            "return p.x ~= P.x and p.x ~= 0\n";  // the map was applied, so the guard held
        lua_State* L = m_engine.State();
        m_ok = m_ok && luaL_dostring(L, chunk) == LUA_OK && lua_toboolean(L, -1);
        lua_settop(L, 0);
    }
    bool Ok() const { return m_ok; }
    /// Runs the named loop once and gives the nanoseconds per call.
    double Loop(const char* name)
    {
        lua_State* L = m_engine.State();
        const auto begin = std::chrono::steady_clock::now();
        lua_getglobal(L, name);
        lua_pushinteger(L, kCallsPerIteration);
        const bool ok = lua_pcall(L, 1, 0, 0) == LUA_OK;
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
        lua_settop(L, 0);
        return ok ? ns / kCallsPerIteration : -1;
    }

private:
    CSightView m_view;
    CInterpreteZol m_engine;
    bool m_ok = false;
};

double RunLoop(benchmark::State& state, const char* name)
{
    ScriptStopping = 0;
    SystemStatus = 1;
    WorldEngine engine;
    if (!engine.Ok()) {
        state.SkipWithError("the engine did not take the sight functions");
        return 0;
    }
    double best = 0;
    for (auto _ : state) {
        const double ns = engine.Loop(name);
        if (ns < 0) {
            state.SkipWithError("the loop raised an error");
            return 0;
        }
        best = best == 0 ? ns : std::min(best, ns);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    state.counters["ns_per_call"] = best;
    return best;
}

void BM_BareWorld(benchmark::State& state) { g_bareNs = RunLoop(state, "loop_bare"); }

void BM_SightWorld(benchmark::State& state)
{
    g_worldNs = RunLoop(state, "loop_world");
    if (g_bareNs > 0) {
        state.counters["ratio"] = g_worldNs / g_bareNs;
        state.counters["goal_ratio"] = kGoalRatio;
    }
}

}  // namespace

BENCHMARK(BM_BareWorld)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_SightWorld)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bareNs > 0 && g_worldNs > 0) {
        const double ratio = g_worldNs / g_bareNs;
        std::printf("sight_world %.0f ns, bare C function %.0f ns per call (best of the iterations): ratio %.2f, "
                    "goal at most %.1f: %s\n",
                    g_worldNs, g_bareNs, ratio, kGoalRatio, ratio <= kGoalRatio ? "met" : "NOT MET");
    }
    return 0;
}
