// The text of query values: scalars through Lua's own conversion, tables walked with raw access.
#include "QueryValueText.h"

#include <lua.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The limits of a table's text: three levels of nesting, 100 entries a table, and a walk of at
// most 1000 keys.
constexpr int kMaxDepth = 3;
constexpr std::size_t kMaxEntries = 100;
constexpr std::size_t kMaxVisits = 1000;

// Collects text up to a byte limit; what goes past it is cut at a character boundary.
class TextSink {
public:
    explicit TextSink(std::size_t limit) : m_limit(limit) {}
    bool Full() const { return m_full; }
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    void Add(const char* text, std::size_t length)
    {
        if (m_full) return;
        // room never goes negative: m_out grows only up to m_limit, then the sink is full and
        // refuses more.
        std::size_t room = m_limit - m_out.size();
        if (length <= room) {
            m_out.append(text, length);
            return;
        }
        while (room > 0 && (static_cast<unsigned char>(text[room]) & 0xC0) == 0x80) --room;  // no half character
        m_out.append(text, room);
        m_out += "...";
        m_full = true;
    }
    std::string Take() { return std::move(m_out); }

private:
    std::size_t m_limit;
    std::string m_out;
    bool m_full = false;
};

void Write(lua_State* L, int index, int depth, TextSink& sink);

bool IsIdentifier(const char* text, std::size_t length)
{
    // ASCII letters, digits and underscores only, not starting with a digit.
    if (length == 0 || (text[0] >= '0' && text[0] <= '9')) return false;
    return std::all_of(text, text + length, [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

void WriteKey(lua_State* L, int index, int depth, TextSink& sink)
{
    // Examples: "name" is shown bare, "a b" as ["a b"], 2.5 as [2.5], and a table key as its
    // bracketed text.
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* key = lua_tolstring(L, index, &length);  // a string already: nothing converts
        if (IsIdentifier(key, length)) {
            sink.Add(key, length);
        } else {
            sink.Add("[\"");
            sink.Add(key, length);
            sink.Add("\"]");
        }
        return;
    }
    sink.Add("[");
    Write(L, index, depth, sink);
    sink.Add("]");
}

// Pushes an array of the keys outside the sequence 1..length (at most `room`, found among the
// first kMaxVisits keys) and gives their texts with their places in that array, sorted by text.
std::vector<std::pair<std::string, lua_Integer>> PushOtherKeys(lua_State* L, int table, lua_Integer length, int depth,
                                                               std::size_t room, bool& more)
{
    std::vector<std::pair<std::string, lua_Integer>> keys;
    lua_newtable(L);
    const int found = lua_gettop(L);
    std::size_t visits = 0;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        lua_pop(L, 1);
        // The 1001st key stops the walk; its key is popped here because lua_next will not be
        // called again to pop it.
        if (++visits > kMaxVisits) {  // a huge table shows a part; the walk must stay short
            lua_pop(L, 1);
            more = true;
            break;
        }
        int isInteger = 0;
        const lua_Integer n = lua_tointegerx(L, -1, &isInteger);
        // Keys 1..length were already shown in the sequence part, so only the others are gathered.
        if (isInteger && lua_type(L, -1) == LUA_TNUMBER && n >= 1 && n <= length) continue;
        // Keys past the room are not kept, but still mark the table as having more.
        if (keys.size() >= room) {
            more = true;
            continue;
        }
        TextSink key(256);
        // WriteKey never converts the key in place, so the key left on the stack still drives
        // lua_next correctly.
        WriteKey(L, lua_gettop(L), depth, key);
        keys.emplace_back(key.Take(), static_cast<lua_Integer>(keys.size()) + 1);
        // The key itself is stored at its place in the found array, so that after sorting by text
        // its value can still be looked up.
        lua_pushvalue(L, -1);
        lua_rawseti(L, found, keys.back().second);
    }
    // Sorting by text gives the same order every time, whatever order lua_next visits the keys in.
    std::sort(keys.begin(), keys.end());
    return keys;
}

void WriteTable(lua_State* L, int table, int depth, TextSink& sink)
{
    // Join writes at depth 0, so a table nested three levels down shows as "{...}": {{{{1}}}}
    // gives "{{{{...}}}}".
    if (depth >= kMaxDepth) {
        sink.Add("{...}");
        return;
    }
    // Each nesting level keeps a value, a key and the found array on the stack, so room is checked
    // at every level.
    luaL_checkstack(L, 8, "table too deep to show");
    sink.Add("{");
    lua_Integer length = 0;
    while (length < static_cast<lua_Integer>(kMaxEntries)) {
        // Raw reads from 1 upward stop at the first nil or after 100 entries; {10, 20, x = 1}
        // gives "{10, 20, x=1}".
        if (lua_rawgeti(L, table, length + 1) == LUA_TNIL) {
            lua_pop(L, 1);
            break;
        }
        sink.Add(length ? ", " : "");
        Write(L, lua_gettop(L), depth + 1, sink);
        lua_pop(L, 1);
        ++length;
    }
    bool more = length >= static_cast<lua_Integer>(kMaxEntries);
    const auto keys = PushOtherKeys(L, table, length, depth + 1, kMaxEntries - length, more);
    const int found = lua_gettop(L);
    for (const auto& [key, place] : keys) {
        if (sink.Full()) break;
        sink.Add(length++ ? ", " : "");
        sink.Add(key);
        sink.Add("=");
        // The key comes from the found array, then its value is read raw from the table, so no
        // __index runs.
        lua_rawgeti(L, found, place);
        lua_rawget(L, table);
        Write(L, lua_gettop(L), depth + 1, sink);
        lua_pop(L, 1);
    }
    // Pops the found array that PushOtherKeys left.
    lua_pop(L, 1);
    if (more) sink.Add(length ? ", ..." : "...");
    sink.Add("}");
}

void Write(lua_State* L, int index, int depth, TextSink& sink)
{
    if (sink.Full()) return;
    index = lua_absindex(L, index);
    const int type = lua_type(L, index);
    const bool ownText = (type == LUA_TTABLE || type == LUA_TUSERDATA) &&
                         luaL_getmetafield(L, index, "__tostring") != LUA_TNIL;
    if (ownText) lua_pop(L, 1);
    if (type == LUA_TTABLE && !ownText) {
        WriteTable(L, index, depth, sink);
        return;
    }
    if (type == LUA_TFUNCTION || type == LUA_TTHREAD || type == LUA_TLIGHTUSERDATA ||
        (type == LUA_TUSERDATA && !ownText)) {
        // Functions, threads, light userdata and userdata without __tostring show only their type
        // name.
        sink.Add(lua_typename(L, type));
        return;
    }
    std::size_t length = 0;
    const char* s = luaL_tolstring(L, index, &length);  // a copy: the value itself stays as it was
    sink.Add(s, length);
    lua_pop(L, 1);
}

}  // namespace

namespace QueryValueText {

std::string Join(lua_State* L, int first, int last)
{
    TextSink sink(kMaxBytes);
    // Values first..last are joined with ", "; the loop stops as soon as the sink reaches
    // kMaxBytes.
    for (int i = first; i <= last && !sink.Full(); ++i) {
        if (i > first) sink.Add(", ");
        Write(L, i, 0, sink);
    }
    return sink.Take();
}

}  // namespace QueryValueText
