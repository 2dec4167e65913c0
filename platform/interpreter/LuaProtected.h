// Internal helpers that run Lua API work under a protected call (not installed for callers).
#pragma once

#include <functional>
#include <string>

struct lua_State;

namespace LuaProtected {

/// Runs `body` in a protected call on `L`, restoring the stack height afterwards. A Lua error
/// (or a std::exception) inside it gives false and, when `error` is set, the message.
bool Run(lua_State* L, const std::function<void(lua_State*)>& body, std::string* error = nullptr);

/// The text of the error object at `index` without calling any metamethod.
std::string ErrorText(lua_State* L, int index);

}  // namespace LuaProtected
