// The query state: safe libraries, a memory limit and a time budget that a script cannot catch.
#include "QuerySandbox.h"

#include "LuaBudgetGuards.h"

#include <lua.hpp>

#include <cstdlib>
#include <initializer_list>

namespace {

// The hook runs every 1000 VM instructions, so an expired budget is noticed within that many
// instructions.
constexpr int kHookInstructions = 1000;
// 2^24 elements: the bound that BoundedMove and BoundedShift apply to their C loops.
constexpr lua_Unsigned kMaxMoved = 1u << 24;  // more than the memory limit holds

const luaL_Reg kLibraries[] = {
    {"_G", luaopen_base},           {LUA_STRLIBNAME, luaopen_string}, {LUA_TABLIBNAME, luaopen_table},
    {LUA_MATHLIBNAME, luaopen_math}, {LUA_UTF8LIBNAME, luaopen_utf8},
};

// string.find(s, text, init): always a plain search.
int PlainFind(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    const lua_Integer init = luaL_optinteger(L, 3, 1);
    // Drops any fourth argument from the caller, so a false plain flag cannot bring pattern
    // matching back. The stack becomes original find, s, text, init, true.
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_pushinteger(L, init);
    lua_pushboolean(L, 1);
    lua_call(L, 4, LUA_MULTRET);
    return lua_gettop(L);
}

// table.move(a1, f, e, t[, a2]) copies in a C loop the hook never sees: a bounded count only.
int BoundedMove(lua_State* L)
{
    const lua_Integer first = luaL_checkinteger(L, 2);
    const lua_Integer last = luaL_checkinteger(L, 3);
    // when last >= first, the unsigned difference is exact, whatever the signs
    const bool bounded = last < first || static_cast<lua_Unsigned>(last) - static_cast<lua_Unsigned>(first) < kMaxMoved;
    luaL_argcheck(L, bounded, 3, "too many elements to move");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    // The original function, kept in upvalue 1, is slid under the arguments and gets all of them
    // unchanged, a2 included.
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// table.insert and table.remove shift every element up to the table's length (which __len can
// make anything) in a C loop: a length within the bound only.
int BoundedShift(lua_State* L)
{
    luaL_checkany(L, 1);
    // luaL_len runs __len and raises an error when it gives no integer. Negative lengths are
    // refused along with those of 2^24 or more.
    const lua_Integer length = luaL_len(L, 1);
    luaL_argcheck(L, length >= 0 && static_cast<lua_Unsigned>(length) < kMaxMoved, 1, "table too long to shift");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Replaces table[name] with the wrapper, which holds the previous function as upvalue 1. The
// wrappers read the original from there.
void WrapWithOriginal(lua_State* L, int table, const char* name, lua_CFunction wrapper)
{
    lua_getfield(L, table, name);
    lua_pushcclosure(L, wrapper, 1);
    lua_setfield(L, table, name);
}

// Run through lua_pcall in Open, so running out of memory while opening becomes a false return
// rather than a panic.
int OpenLibraries(lua_State* L)
{
    for (const luaL_Reg& library : kLibraries) {
        // With glb = 1 each library also becomes a global. The pop drops the copy that
        // luaL_requiref leaves on the stack.
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }
    lua_pushglobaltable(L);
    const int globals = lua_gettop(L);
    for (const char* name : {"load", "loadstring", "dofile", "loadfile", "require", "print"}) {
        lua_pushnil(L);
        lua_setfield(L, globals, name);
    }
    lua_getglobal(L, LUA_STRLIBNAME);
    const int strings = lua_gettop(L);
    // match, gmatch and gsub go because their backtracking is beyond the count hook's reach; find
    // stays, but is wrapped below to search plainly.
    for (const char* name : {"match", "gmatch", "gsub", "dump"}) {
        lua_pushnil(L);
        lua_setfield(L, strings, name);
    }
    WrapWithOriginal(L, strings, "find", &PlainFind);
    lua_getglobal(L, LUA_TABLIBNAME);
    const int tables = lua_gettop(L);
    WrapWithOriginal(L, tables, "move", &BoundedMove);
    WrapWithOriginal(L, tables, "insert", &BoundedShift);
    WrapWithOriginal(L, tables, "remove", &BoundedShift);
    return 0;
}

}  // namespace

QuerySandbox::QuerySandbox() = default;

QuerySandbox::~QuerySandbox() { Close(); }

bool QuerySandbox::Open(std::chrono::milliseconds budget, std::size_t memoryLimit)
{
    // Close first, so calling Open again releases the previous state.
    Close();
    m_memoryLimit = memoryLimit;
    m_memoryUsed = 0;
    m_expired = false;
    // The deadline is set before the state exists, so opening the libraries and everything after
    // it count against the budget.
    m_deadline = std::chrono::steady_clock::now() + budget;
    lua_State* L = lua_newstate(&QuerySandbox::Allocate, this);
    if (!L) return false;
    *static_cast<QuerySandbox**>(lua_getextraspace(L)) = this;
    lua_pushcfunction(L, &OpenLibraries);
    const bool opened = lua_pcall(L, 0, 0, 0) == LUA_OK &&
                        LuaBudgetGuards::Install(L, [](lua_State* state) {
                            const QuerySandbox* box = FromState(state);
                            return box && box->Expired();
                        }, kTimeoutText);
    if (!opened) {
        lua_close(L);
        return false;
    }
    // The hook is set only once opening and the guards succeeded; before that, a failure closes
    // the state and Open returns false.
    lua_sethook(L, &QuerySandbox::CountHook, LUA_MASKCOUNT, kHookInstructions);
    m_state = L;
    return true;
}

bool QuerySandbox::Expired() const
{
    // m_expired stays true once the hook fires, so Expired keeps answering true even without a
    // fresh look at the clock.
    return m_expired || std::chrono::steady_clock::now() >= m_deadline;
}

void QuerySandbox::Close()
{
    if (!m_state) return;
    lua_close(m_state);
    m_state = nullptr;
}

QuerySandbox* QuerySandbox::FromState(lua_State* L)
{
    return L ? *static_cast<QuerySandbox**>(lua_getextraspace(L)) : nullptr;
}

void* QuerySandbox::Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize)
{
    auto* box = static_cast<QuerySandbox*>(self);
    // In Lua's allocator contract, a null block means a new allocation, and oldSize then carries a
    // type tag rather than a size.
    const std::size_t old = block ? oldSize : 0;  // without a block, oldSize names a type
    if (newSize == 0) {
        std::free(block);
        box->m_memoryUsed -= old;
        return nullptr;
    }
    // Growth past the limit is refused, and Lua turns the nullptr into a memory error. Shrinking
    // never is. m_memoryUsed never exceeds m_memoryLimit, so the subtraction cannot wrap. With 64
    // MiB, 63.9 MiB used and a 200 KiB request, the request fails.
    if (newSize > old && newSize - old > box->m_memoryLimit - box->m_memoryUsed) return nullptr;
    void* grown = std::realloc(block, newSize);
    // A failed realloc leaves the count unchanged, since the old block is still held.
    if (grown) box->m_memoryUsed = box->m_memoryUsed - old + newSize;
    return grown;
}

void QuerySandbox::CountHook(lua_State* L, lua_Debug*)
{
    QuerySandbox* box = FromState(L);
    if (!box || !box->Expired()) return;
    // The flag is set before raising, so the budget guards see the expiry as well and keep the
    // error from being caught.
    box->m_expired = true;
    lua_pushstring(L, kTimeoutText);
    lua_error(L);
}
