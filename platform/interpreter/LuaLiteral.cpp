// Escaping of texts and formatting of numbers as Lua literals.
#include "LuaLiteral.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace LuaLiteral {

std::string Quote(const std::string& bytes)
{
    std::string out = "\"";
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\%03u", static_cast<unsigned>(c));  // 3 digits: a digit after it stays text
                out += esc;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::string Number(double value)
{
    if (std::isnan(value)) return "(0/0)";
    if (std::isinf(value)) return value > 0 ? "math.huge" : "(-math.huge)";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".en") == std::string::npos) text += ".0";  // keep Lua's float subtype
    return text;
}

std::string Integer(std::int64_t value)
{
    if (value == INT64_MIN) return "math.mininteger";  // its literal would read as a float
    return std::to_string(value);
}

}  // namespace LuaLiteral
