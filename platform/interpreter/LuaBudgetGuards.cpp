// pcall, xpcall and setmetatable wrapped around the library's own, which they keep as upvalues.
#include "LuaBudgetGuards.h"

#include <lua.hpp>

namespace LuaBudgetGuards {
namespace {

// Upvalue 1 of every guard: the budget, as a full userdata holding this.
struct Budget {
    ExpiredTest expired;
    const char* message;
};

// A null userdata or a null test counts as not expired, so then the guards only forward to the
// originals.
bool Expired(lua_State* L, int budgetIndex)
{
    const auto* budget = static_cast<const Budget*>(lua_touserdata(L, budgetIndex));
    return budget && budget->expired && budget->expired(L);
}

void RaiseWhenExpired(lua_State* L, int budgetIndex)
{
    if (!Expired(L, budgetIndex))
        return;
    // Only the pointer was copied into the budget, so the message text must still be alive
    // whenever this raises.
    lua_pushstring(L, static_cast<const Budget*>(lua_touserdata(L, budgetIndex))->message);
    lua_error(L);
}

// Calls the original (upvalue 2) with this call's arguments and returns all its results.
int CallOriginal(lua_State* L)
{
    // This inserts the original below the arguments, so pcall(f, 1) becomes original, f, 1. The
    // call passes them all on and keeps every result, so the guard returns exactly what the
    // original returned; an error the original raises propagates unchanged.
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int GuardedPcall(lua_State* L)
{
    // The check runs after the original returns, so a budget error that pcall had caught and
    // turned into false is raised again outside it.
    const int results = CallOriginal(L);
    RaiseWhenExpired(L, lua_upvalueindex(1));
    return results;
}

// xpcall's handler: the script's own (upvalue 2) unless the budget is spent.
int GuardedHandler(lua_State* L)
{
    // Once the budget is spent, the error object is returned as is instead of running the script's
    // handler, which Lua would run with hooks off.
    if (Expired(L, lua_upvalueindex(1))) {
        lua_settop(L, 1);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int GuardedXpcall(lua_State* L)
{
    luaL_checktype(L, 2, LUA_TFUNCTION);
    // The script's handler is wrapped with the budget in a closure, and that closure replaces
    // argument 2, so the original xpcall only ever sees the guarded handler.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, &GuardedHandler, 2);
    lua_replace(L, 2);
    return GuardedPcall(L);
}

int GuardedSetmetatable(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushstring(L, "__gc");
        // A raw get means an __index on the metatable cannot hide __gc. Any non-nil value, even
        // false, is refused. A non-table second argument goes straight to the original.
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_error(L, "metatables with __gc are not allowed");
        lua_pop(L, 1);
    }
    return CallOriginal(L);
}

int InstallGuards(lua_State* L)
{
    // The Budget is copied into a full userdata because the light userdata points at a local of
    // Install that dies when Install returns.
    auto* budget = static_cast<Budget*>(lua_newuserdata(L, sizeof(Budget)));
    *budget = *static_cast<const Budget*>(lua_touserdata(L, 1));
    const int budgetIndex = lua_gettop(L);
    const luaL_Reg guards[] = {{"pcall", &GuardedPcall}, {"xpcall", &GuardedXpcall},
                               {"setmetatable", &GuardedSetmetatable}};
    for (const luaL_Reg& guard : guards) {
        lua_pushvalue(L, budgetIndex);
        // Each global is read before it is overwritten, so the closure keeps the library's
        // original as upvalue 2.
        lua_getglobal(L, guard.name);
        lua_pushcclosure(L, guard.func, 2);
        lua_setglobal(L, guard.name);
    }
    return 0;
}

}  // namespace

bool Install(lua_State* L, ExpiredTest expired, const char* expiredMessage)
{
    if (!L || !lua_checkstack(L, 2))
        return false;
    Budget budget{expired, expiredMessage};
    lua_pushcfunction(L, &InstallGuards);
    lua_pushlightuserdata(L, &budget);
    // The work runs in a protected call so that allocation errors from the userdata or the
    // closures come back as a failure. The error message left on the stack is popped.
    if (lua_pcall(L, 1, 0, 0) == LUA_OK)
        return true;
    lua_pop(L, 1);
    return false;
}

}  // namespace LuaBudgetGuards
