// The names generated script code may not take: Lua keywords and the globals the script already has.
#pragma once

#include <string>

/// A Lua 5.3 reserved word (case-sensitive, as Lua reads them).
bool IsLuaKeyword(const std::string& name);
/// A Lua keyword, a global of Lua's standard libraries, or a global of the process script itself
/// (the preamble, the variable and zol tables, the hooks, the host functions and handles).
bool IsReservedScriptName(const std::string& name);
/// A Lua name: a letter or underscore, then letters, digits or underscores (ASCII), and no keyword.
bool IsLuaName(const std::string& name);
