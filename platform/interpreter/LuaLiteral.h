// Lua source literals for values written into generated scripts.
#pragma once

#include <cstdint>
#include <string>

namespace LuaLiteral {

/// A double-quoted Lua string literal that reads back as exactly `bytes`: quotes, backslashes
/// and control bytes are escaped, so no text can end the literal and become code.
std::string Quote(const std::string& bytes);

/// A Lua float literal that reads back as `value` (shortest round-trip form, always with a
/// point or exponent; infinities and NaN as expressions). Locale-independent.
std::string Number(double value);

/// A Lua integer literal.
std::string Integer(std::int64_t value);

}  // namespace LuaLiteral
