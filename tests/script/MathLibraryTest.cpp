// The shipped math.esi: the ten keypad functions and nothing else.
#include "CInterpreter.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

TEST(MathLibrary, KeypadFunctionsInDegreesAndIntegerBases)
{
    CInterpreter engine;
    ASSERT_TRUE(engine.Open());
    lua_State* L = engine.State();
    // Records every global name before the script loads, so the comparison at the end sees only
    // what math.esi adds.
    ASSERT_EQ(luaL_dostring(L, "before = {} for k in pairs(_G) do before[k] = true end"), LUA_OK);
    ASSERT_TRUE(engine.LoadScript(QUEL_SOURCE_DIR "/res/zol/escript/math.esi"));
    // Invalid digits and the non-integer 1.5 give nil, and a negative value keeps its sign.
    // h2d(255) reads 255 as hex text: 2×256 + 5×16 + 5 = 597. sin, cos and tan take degrees, so
    // sin(30) is 0.5.
    const std::pair<const char*, const char*> cases[] = {
        {"h2d('ff')", "255"},        {"h2d('fg')", "nil"},      {"b2d('101')", "5"},   {"b2d('102')", "nil"},
        {"h2b('ff')", "11111111"},   {"b2h('11111111')", "FF"}, {"d2h(255)", "FF"},    {"d2b(5)", "101"},
        {"d2h(1.5)", "nil"},         {"d2h(-255)", "-FF"},      {"d2b(0)", "0"},       {"h2d(255)", "597"},
        {"string.format('%.6f', sin(30))", "0.500000"}, {"string.format('%.6f', cos(60))", "0.500000"},
        {"string.format('%.6f', tan(45))", "1.000000"}, {"deg(math.pi)", "180.0"},
    };
    for (const auto& [expression, expected] : cases) {
        // Each expression is wrapped in tostring so that nil and numbers compare as text, and the
        // stack is emptied after each case.
        ASSERT_EQ(luaL_dostring(L, (std::string("return tostring(") + expression + ")").c_str()), LUA_OK) << expression;
        EXPECT_STREQ(lua_tostring(L, -1), expected) << expression;
        lua_settop(L, 0);
    }
    // Collects the new globals other than "before", sorts them and joins them, so the list must be
    // exactly the ten keypad functions.
    ASSERT_EQ(luaL_dostring(L, "local n = {} for k in pairs(_G) do if not before[k] and k ~= 'before' then "
                               "n[#n + 1] = k end end table.sort(n) return table.concat(n, ' ')"),
              LUA_OK);
    EXPECT_STREQ(lua_tostring(L, -1), "b2d b2h cos d2b d2h deg h2b h2d sin tan");
}
