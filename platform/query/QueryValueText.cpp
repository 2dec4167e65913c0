// The text of query values: scalars through Lua's own conversion, tables walked with raw access.
#include "QueryValueText.h"

#include <lua.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxDepth = 3;
constexpr int kMaxEntries = 100;

std::string Of(lua_State* L, int index, int depth);

bool IsIdentifier(const std::string& text)
{
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string KeyText(lua_State* L, int index, int depth)
{
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* s = lua_tolstring(L, index, &length);
        std::string key(s, length);
        if (IsIdentifier(key)) return key;
        return "[\"" + key + "\"]";
    }
    return "[" + Of(L, index, depth) + "]";
}

std::string TableText(lua_State* L, int table, int depth)
{
    if (depth >= kMaxDepth) return "{...}";
    luaL_checkstack(L, 4, "table too deep to show");
    std::vector<std::string> items;
    lua_Integer length = 0;
    while (items.size() < kMaxEntries && lua_rawgeti(L, table, length + 1) != LUA_TNIL) {
        items.push_back(Of(L, lua_gettop(L), depth + 1));
        lua_pop(L, 1);
        ++length;
    }
    lua_pop(L, 1);
    std::vector<std::pair<std::string, std::string>> fields;
    bool more = items.size() >= kMaxEntries;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        int isInteger = 0;
        const lua_Integer n = lua_tointegerx(L, -2, &isInteger);
        const bool inSequence = isInteger && lua_type(L, -2) == LUA_TNUMBER && n >= 1 && n <= length;
        if (!inSequence && items.size() + fields.size() < kMaxEntries)
            fields.emplace_back(KeyText(L, lua_gettop(L) - 1, depth + 1), Of(L, lua_gettop(L), depth + 1));
        else if (!inSequence)
            more = true;
        lua_pop(L, 1);
    }
    std::sort(fields.begin(), fields.end());
    for (const auto& [key, value] : fields) items.push_back(key + "=" + value);
    if (more) items.push_back("...");
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out + "}";
}

std::string Of(lua_State* L, int index, int depth)
{
    index = lua_absindex(L, index);
    const int type = lua_type(L, index);
    const bool plainTable = type == LUA_TTABLE && luaL_getmetafield(L, index, "__tostring") == LUA_TNIL;
    if (type == LUA_TTABLE && !plainTable) lua_pop(L, 1);
    if (plainTable) return TableText(L, index, depth);
    if (type == LUA_TFUNCTION || type == LUA_TTHREAD || type == LUA_TLIGHTUSERDATA ||
        (type == LUA_TUSERDATA && luaL_getmetafield(L, index, "__tostring") == LUA_TNIL))
        return lua_typename(L, type);
    if (type == LUA_TUSERDATA) lua_pop(L, 1);
    std::size_t length = 0;
    const char* s = luaL_tolstring(L, index, &length);  // a copy: the value itself stays as it was
    std::string out(s, length);
    lua_pop(L, 1);
    return out;
}

}  // namespace

namespace QueryValueText {

std::string Join(lua_State* L, int first, int last)
{
    std::string out;
    for (int i = first; i <= last; ++i) out += (i > first ? ", " : "") + Of(L, i, 0);
    return out;
}

}  // namespace QueryValueText
