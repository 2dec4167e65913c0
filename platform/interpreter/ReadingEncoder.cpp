// Encodes reading records as Lua table fields; every text becomes an escaped literal.
#include "ReadingEncoder.h"

#include "LuaLiteral.h"
#include "ReadingRecordView.h"

#include <cmath>

namespace ReadingEncoder {
namespace {

// Names take values[0], values[1], ... in order, and there are at most four, matching the array.
// Red 255, green 0, blue 0 with integers set gives {red=255,green=0,blue=0,}.
std::string Named(const ReadingElement& e, std::initializer_list<const char*> names, bool integers)
{
    std::string out = "{";
    std::size_t i = 0;
    for (const char* name : names) {
        const double v = e.values[i++];
        out += name;
        out += '=';
        // 9.0e18 lies below 2^63, so the cast stays in range. NaN, infinities and larger
        // magnitudes become 0, and in-range values truncate toward zero, so 12.7 gives 12.
        const bool exact = std::isfinite(v) && std::fabs(v) < 9.0e18;  // a wider cast is undefined
        out += integers ? LuaLiteral::Integer(exact ? static_cast<std::int64_t>(v) : 0) : LuaLiteral::Number(v);
        out += ',';
    }
    return out + "}";
}

std::string Element(ReadingType type, const ReadingElement& e)
{
    switch (type) {
    case ReadingType::Int32:
    case ReadingType::Int64: return LuaLiteral::Integer(e.integer);
    case ReadingType::Real: return LuaLiteral::Number(e.values[0]);
    case ReadingType::Text: return LuaLiteral::Quote(e.text);
    case ReadingType::Color: return Named(e, {"red", "green", "blue"}, true);
    case ReadingType::Size: return Named(e, {"cx", "cy"}, true);
    case ReadingType::Point: return Named(e, {"x", "y"}, false);
    case ReadingType::Line: return Named(e, {"x1", "y1", "x2", "y2"}, false);
    case ReadingType::Rect: return Named(e, {"left", "top", "right", "bottom"}, false);
    // Ellipse, and any value outside the enum, falls through to the loop below, which writes all
    // four values unnamed.
    case ReadingType::Ellipse: break;
    }
    std::string out = "{";
    for (double v : e.values) out += LuaLiteral::Number(v) + ",";
    return out + "}";
}

}  // namespace

std::string Fields(const ReadingRecordView& readings)
{
    std::string out;
    const int count = readings.Count();
    for (int k = 0; k < count; ++k) {
        // The tag is a quoted literal inside brackets, so any tag is a valid key. Tag "area" with
        // one Int32 element 5 gives \t\t ["area"]={ 5, },\n, and a count of 0 gives an empty
        // string.
        out += "\t\t [" + LuaLiteral::Quote(readings.Tag(k)) + "]={ ";
        const ReadingType type = readings.Type(k);
        const int elements = readings.ElementCount(k);
        for (int j = 0; j < elements; ++j) out += Element(type, readings.Element(k, j)) + ", ";
        out += "},\n";
    }
    return out;
}

}  // namespace ReadingEncoder
