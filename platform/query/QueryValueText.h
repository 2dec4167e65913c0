// How a query's values read as text.
#pragma once

#include <cstddef>
#include <string>

struct lua_State;

namespace QueryValueText {

/// The values at stack positions first..last joined by ", " ("" for none). nil, booleans and
/// numbers read as Lua writes them (3, 0.5, 2.0), strings as they are, a value with __tostring by
/// that, a table as {1, 2, key=value, [k]=value} (its sequence first, then the other keys in
/// order of their text; at most 100 entries and 3 levels shown), anything else by its type name.
/// A text longer than kMaxBytes is cut at a character boundary and ends in "...". Run it inside a
/// protected call: __tostring runs script code.
std::string Join(lua_State* L, int first, int last);

/// Bytes a result text holds at most (one value can be as large as the state's memory, and a
/// table can show it many times).
constexpr std::size_t kMaxBytes = 1u << 20;

}  // namespace QueryValueText
