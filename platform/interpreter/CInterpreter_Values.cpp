// Typed reads and writes of table.key and table.key[index] in the open state.
#include "CInterpreter.h"

#include "LuaProtected.h"

#include <lua.hpp>

#include <cmath>
#include <optional>

namespace {

// Marks the scalar form, table.key. Any other negative index fails.
constexpr int kNoIndex = -1;

const char* Safe(const char* text) { return text ? text : ""; }

// Pushes table.key or table.key[index + 1]; false (nothing left to convert) when a part is missing.
bool PushField(lua_State* L, const char* table, const char* key, int index)
{
    // Values are left on the stack, and Run's stack reset removes them. A nil value counts as
    // missing, but false counts as present. For example, index 0 reads table.key[1].
    if (lua_getglobal(L, Safe(table)) != LUA_TTABLE) return false;
    const int type = lua_getfield(L, -1, Safe(key));
    if (index == kNoIndex) return type != LUA_TNIL;
    if (index < 0 || type != LUA_TTABLE) return false;
    return lua_geti(L, -1, static_cast<lua_Integer>(index) + 1) != LUA_TNIL;
}

// Runs `convert` on the value of the field; it returns false when the value does not convert.
template <class Convert>
int Fetch(lua_State* L, const char* table, const char* key, int index, Convert convert)
{
    // The converter gets the absolute index of the pushed value. A Lua error, for example from an
    // __index metamethod, gives 0. Callers convert into a local and copy it only on success, so
    // their output is unchanged on failure.
    if (!L) return 0;
    bool converted = false;
    const bool ok = LuaProtected::Run(L, [&](lua_State* S) {
        converted = PushField(S, table, key, index) && convert(S, lua_gettop(S));
    });
    return ok && converted ? 1 : 0;
}

std::optional<double> ToNumber(lua_State* L, int at)
{
    const int type = lua_type(L, at);
    // Strings count only when they are numeric: "12" gives 12 and "1e2" gives 100, while "abc"
    // gives no value.
    if (type != LUA_TNUMBER && type != LUA_TSTRING) return std::nullopt;
    int isNumber = 0;
    const double value = lua_tonumberx(L, at, &isNumber);
    return isNumber ? std::optional<double>(value) : std::nullopt;
}

bool ToInt(lua_State* L, int at, int& out)
{
    const int type = lua_type(L, at);
    if (type != LUA_TNUMBER && type != LUA_TSTRING) return false;
    int isInteger = 0;
    const lua_Integer whole = lua_tointegerx(L, at, &isInteger);
    // The integer path comes first, for integers and exactly whole floats. Other numbers go to the
    // float path below.
    if (isInteger) {
        if (whole < INT32_MIN || whole > INT32_MAX) return false;
        out = static_cast<int>(whole);
        return true;
    }
    const std::optional<double> real = ToNumber(L, at);
    // Values in the open range (-2147483649, 2147483648) are accepted. For example, 2.9 gives 2,
    // -2.9 gives -2 and 2147483647.5 gives 2147483647, while 2147483648.0 fails.
    if (!real || !std::isfinite(*real) || *real <= INT32_MIN - 1.0 || *real >= INT32_MAX + 1.0) return false;
    out = static_cast<int>(*real);  // truncates towards zero
    return true;
}

bool ToBool(lua_State* L, int at, bool& out)
{
    if (lua_type(L, at) == LUA_TBOOLEAN) {
        out = lua_toboolean(L, at) != 0;
        return true;
    }
    // Strings never convert, not even "true". A number gives false only when it equals zero.
    if (lua_type(L, at) != LUA_TNUMBER) return false;
    out = lua_tonumber(L, at) != 0.0;
    return true;
}

bool ToText(lua_State* L, int at, std::string& out)
{
    const int type = lua_type(L, at);
    if (type == LUA_TBOOLEAN) {
        out = lua_toboolean(L, at) ? "true" : "false";
        return true;
    }
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
    // Lua 5.3 writes numbers in its own text form: 3 gives "3" and 3.0 gives "3.0".
    out = LuaProtected::ErrorText(L, at);  // the same metamethod-free conversion
    return true;
}

bool ToColor(lua_State* L, int at, ScriptRgba& out)
{
    // Each channel is read through ToInt and clamped to 0..255. For example, 300 gives 255, -5
    // gives 0 and 12.7 gives 12. A missing alpha gives 0, but any other missing channel fails.
    if (lua_type(L, at) != LUA_TTABLE) return false;
    std::uint8_t parts[4] = {0, 0, 0, 0};
    const char* names[4] = {"red", "green", "blue", "alpha"};
    for (int i = 0; i < 4; ++i) {
        const int type = lua_getfield(L, at, names[i]);
        int value = 0;
        if (type == LUA_TNIL && i == 3) value = 0;  // alpha may be left out
        else if (!ToInt(L, -1, value)) return false;
        parts[i] = static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        lua_pop(L, 1);
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

template <class Push>
int Store(lua_State* L, const char* table, const char* key, int index, Push push)
{
    // Neither the global table nor table.key is created. The value is pushed only after the
    // containers are found. For example, SetVarVal("cfg", "gain", 2, 5) sets cfg.gain[3] = 5.
    if (!L) return 0;
    bool stored = false;
    const bool ok = LuaProtected::Run(L, [&](lua_State* S) {
        if (lua_getglobal(S, Safe(table)) != LUA_TTABLE) return;
        if (index == kNoIndex) {
            push(S);
            lua_setfield(S, -2, Safe(key));
        } else {
            if (index < 0 || lua_getfield(S, -1, Safe(key)) != LUA_TTABLE) return;
            push(S);
            lua_seti(S, -2, static_cast<lua_Integer>(index) + 1);
        }
        stored = true;
    });
    return ok && stored ? 1 : 0;
}

}  // namespace

int CInterpreter::GetVarVal(const char* table, const char* key, bool& value)
{
    // Each scalar overload forwards with kNoIndex and reads table.key itself.
    return GetVarVal(table, key, kNoIndex, value);
}

int CInterpreter::GetVarVal(const char* table, const char* key, int& value)
{
    return GetVarVal(table, key, kNoIndex, value);
}

int CInterpreter::GetVarVal(const char* table, const char* key, double& value)
{
    return GetVarVal(table, key, kNoIndex, value);
}

int CInterpreter::GetVarVal(const char* table, const char* key, std::string& value)
{
    return GetVarVal(table, key, kNoIndex, value);
}

int CInterpreter::GetVarVal(const char* table, const char* key, ScriptRgba& value)
{
    ScriptRgba color;
    if (!Fetch(State(), table, key, kNoIndex, [&](lua_State* L, int at) { return ToColor(L, at, color); }))
        return 0;
    value = color;
    return 1;
}

int CInterpreter::GetVarVal(const char* table, const char* key, int index, bool& value)
{
    bool flag = false;
    if (!Fetch(State(), table, key, index, [&](lua_State* L, int at) { return ToBool(L, at, flag); })) return 0;
    value = flag;
    return 1;
}

int CInterpreter::GetVarVal(const char* table, const char* key, int index, int& value)
{
    int number = 0;
    if (!Fetch(State(), table, key, index, [&](lua_State* L, int at) { return ToInt(L, at, number); })) return 0;
    value = number;
    return 1;
}

int CInterpreter::GetVarVal(const char* table, const char* key, int index, double& value)
{
    std::optional<double> number;
    if (!Fetch(State(), table, key, index, [&](lua_State* L, int at) { return (number = ToNumber(L, at)).has_value(); }))
        return 0;
    // `number` is read only after Fetch succeeded, which means the conversion filled it.
    value = *number;
    return 1;
}

int CInterpreter::GetVarVal(const char* table, const char* key, int index, std::string& value)
{
    std::string text;
    if (!Fetch(State(), table, key, index, [&](lua_State* L, int at) { return ToText(L, at, text); })) return 0;
    value = std::move(text);
    return 1;
}

int CInterpreter::SetVarVal(const char* table, const char* key, int value)
{
    return SetVarVal(table, key, kNoIndex, value);
}

int CInterpreter::SetVarVal(const char* table, const char* key, double value)
{
    return SetVarVal(table, key, kNoIndex, value);
}

int CInterpreter::SetVarVal(const char* table, const char* key, bool value)
{
    return SetVarVal(table, key, kNoIndex, value);
}

int CInterpreter::SetVarVal(const char* table, const char* key, const char* value)
{
    return SetVarVal(table, key, kNoIndex, value);
}

int CInterpreter::SetVarVal(const char* table, const char* key, int index, int value)
{
    return Store(State(), table, key, index, [value](lua_State* L) { lua_pushinteger(L, value); });
}

int CInterpreter::SetVarVal(const char* table, const char* key, int index, double value)
{
    return Store(State(), table, key, index, [value](lua_State* L) { lua_pushnumber(L, value); });
}

int CInterpreter::SetVarVal(const char* table, const char* key, int index, bool value)
{
    return Store(State(), table, key, index, [value](lua_State* L) { lua_pushboolean(L, value ? 1 : 0); });
}

int CInterpreter::SetVarVal(const char* table, const char* key, int index, const char* value)
{
    // A null text is stored as an empty string.
    return Store(State(), table, key, index, [value](lua_State* L) { lua_pushstring(L, Safe(value)); });
}
