// The reserved names of the process script.
#include "ScriptNames.h"

#include <algorithm>
#include <cctype>

namespace {

// The 22 reserved words of Lua 5.3.
const char* const kKeywords[] = {"and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto",
                                 "if", "in", "local", "nil", "not", "or", "repeat", "return", "then", "true",
                                 "until", "while"};

// Lua's standard globals, then what the composed script defines or registers before the sights.
const char* const kGlobals[] = {
    "_G", "_VERSION", "assert", "collectgarbage", "coroutine", "debug", "dofile", "error", "getmetatable", "io",
    "ipairs", "load", "loadfile", "math", "next", "os", "package", "pairs", "pcall", "print", "rawequal",
    "rawget", "rawlen", "rawset", "require", "select", "setmetatable", "string", "table", "tonumber",
    "tostring", "type", "utf8", "xpcall",
    "OK", "FAIL", "BIT", "BYTE", "WORD", "INT", "FLOAT", "TEXT", "err", "arrow", "line", "shape", "wait", "raise",
    "var", "zol", "on_startup", "on_before_inspect", "on_after_inspect", "_zol_inspect", "_zol_snapshot",
    "_zol_alert", "_zol_refresh", "__ZOL_HANDLE__", "__DEVICE_HANDLE_", "__ALERT_HANDLE__",
    "delay", "msgwin", "trace", "zol_snapshot", "zol_inspect", "zol_refresh", "zol_alert", "sight_world",
    "sight_snapshot", "sight_inspect", "caliber_move", "caliber_inspect", "ac_mail", "_shake_with_engine_",
    "mbr_write", "mbr_read", "dio_setbit", "dio_getbit", "dev_home", "dev_go", "dev_setbit", "dev_getbit",
    "custscomm_write", "custscomm_read"};

// A linear, exact, case-sensitive comparison against each entry.
template <std::size_t N>
bool Contains(const char* const (&list)[N], const std::string& name)
{
    return std::any_of(std::begin(list), std::end(list), [&](const char* entry) { return name == entry; });
}

}  // namespace

bool IsLuaKeyword(const std::string& name) { return Contains(kKeywords, name); }

// Reserved means any Lua keyword, or any name in kGlobals.
bool IsReservedScriptName(const std::string& name) { return IsLuaKeyword(name) || Contains(kGlobals, name); }

// For example, "_x1" is a name, while "1x", "end" and any name with a non-ASCII byte are not.
bool IsLuaName(const std::string& name)
{
    if (name.empty() || IsLuaKeyword(name))
        return false;
    // The c < 128 test keeps bytes of UTF-8 text from counting as letters in any locale. Casting
    // to unsigned char keeps the argument of isalpha in range.
    const auto isStart = [](unsigned char c) { return c < 128 && (std::isalpha(c) || c == '_'); };
    const auto isPart = [](unsigned char c) { return c < 128 && (std::isalnum(c) || c == '_'); };
    return isStart(static_cast<unsigned char>(name[0])) &&
           std::all_of(name.begin() + 1, name.end(), [&](char c) { return isPart(static_cast<unsigned char>(c)); });
}
