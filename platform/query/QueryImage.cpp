// The read-only image value: a full userdata holding the borrowed pointer, fields through __index.
#include "QueryImage.h"

#include <lua.hpp>

#include <cstdint>
#include <cstring>

namespace {

// The registry name that luaL_testudata checks, which is how an image is told apart from every
// other userdata.
constexpr const char* kMetatable = "quelmark.query.image";

ZkImage ImageAt(lua_State* L, int index)
{
    // Any other value, a userdata of another type included, gives nullptr.
    auto* slot = static_cast<ZkImage*>(luaL_testudata(L, index, kMetatable));
    return slot ? *slot : nullptr;
}

// A whole-number coordinate inside [0, limit), or -1.
lua_Integer Coordinate(lua_State* L, int index, int limit)
{
    // A value that is not a number raises a Lua error. With width 640, 639 passes, while 640, -1
    // and 2.5 all give -1, which Pixel turns into nil.
    luaL_checknumber(L, index);
    int isInteger = 0;
    const lua_Integer value = lua_tointegerx(L, index, &isInteger);
    return isInteger && value >= 0 && value < limit ? value : -1;
}

int Pixel(lua_State* L)
{
    // Upvalue 1 is the image userdata that Index captured, so image.pixel(x, y) works without the
    // image being passed.
    const ZkImage image = *static_cast<ZkImage*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int first = ImageAt(L, 1) ? 2 : 1;  // image:pixel(x, y) passes the image first
    const lua_Integer x = Coordinate(L, first, zkiGetWidth(image));
    const lua_Integer y = Coordinate(L, first + 1, zkiGetHeight(image));
    if (x < 0 || y < 0) {
        lua_pushnil(L);
        return 1;
    }
    // Rows lie zkiGetWidthStep bytes apart, so the row is found by that step and not by the width.
    const std::uint8_t* row = zkiGetData(image) + y * zkiGetWidthStep(image);
    switch (zkiGetImageType(image)) {
    case RIT_BIN:
    case RIT_GRAY:
        lua_pushinteger(L, row[x]);
        return 1;
    case RIT_RGB:
    case RIT_RGBA: {
        // 24 bits give 3 channels and 32 give 4. That many values are returned, with red first,
        // although memory holds blue first.
        const int channels = zkiGetImageType(image) / 8;
        const std::uint8_t* p = row + x * channels;  // B, G, R(, A)
        lua_pushinteger(L, p[2]);
        lua_pushinteger(L, p[1]);
        lua_pushinteger(L, p[0]);
        if (channels == 4) lua_pushinteger(L, p[3]);
        return channels;
    }
    default:
        lua_pushnil(L);
        return 1;
    }
}

int Index(lua_State* L)
{
    const ZkImage image = ImageAt(L, 1);
    // Returning no values makes the field nil, for non-string keys and for unknown names alike.
    if (!image || lua_type(L, 2) != LUA_TSTRING) return 0;
    const char* key = lua_tostring(L, 2);
    if (std::strcmp(key, "width") == 0) {
        lua_pushinteger(L, zkiGetWidth(image));
    } else if (std::strcmp(key, "height") == 0) {
        lua_pushinteger(L, zkiGetHeight(image));
    } else if (std::strcmp(key, "type") == 0) {
        lua_pushinteger(L, zkiGetImageType(image));
    } else if (std::strcmp(key, "pixel") == 0) {
        lua_pushvalue(L, 1);
        lua_pushcclosure(L, &Pixel, 1);
    } else {
        return 0;
    }
    return 1;
}

int Assign(lua_State* L) { return luaL_error(L, "image is read-only"); }

int Text(lua_State* L)
{
    const ZkImage image = ImageAt(L, 1);
    lua_pushfstring(L, "image %dx%d type %d", zkiGetWidth(image), zkiGetHeight(image), zkiGetImageType(image));
    return 1;
}

}  // namespace

namespace QueryImage {

void Push(lua_State* L, ZkImage image)
{
    *static_cast<ZkImage*>(lua_newuserdata(L, sizeof(ZkImage))) = image;
    // luaL_newmetatable returns 0 when the registry already holds the table, so the table is
    // filled once per state and later pushes reuse it.
    if (luaL_newmetatable(L, kMetatable)) {
        const luaL_Reg methods[] = {{"__index", &Index}, {"__newindex", &Assign}, {"__tostring", &Text},
                                    {nullptr, nullptr}};
        luaL_setfuncs(L, methods, 0);
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");  // getmetatable(image) gives false: the table stays ours
    }
    lua_setmetatable(L, -2);
}

}  // namespace QueryImage
