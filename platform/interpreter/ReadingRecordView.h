// The readings of one vision tool as the script engine reads them; the tool layer implements it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

/// Types of a reading, as the reading record numbers them.
enum class ReadingType {
    Int32 = 0,   ///< `integer`
    Int64 = 1,   ///< `integer`
    Real = 2,    ///< `values[0]`
    Text = 3,    ///< `text`
    Color = 4,   ///< `values[0..2]`: red, green, blue
    Size = 5,    ///< `values[0..1]`: cx, cy
    Point = 6,   ///< `values[0..1]`: x, y
    Line = 7,    ///< `values[0..3]`: x1, y1, x2, y2
    Rect = 8,    ///< `values[0..3]`: left, top, right, bottom
    Ellipse = 9, ///< `values[0..3]` in storage order
};

/// One element (value) of a reading; which members count depends on the reading's type.
struct ReadingElement {
    std::int64_t integer = 0;
    std::array<double, 4> values{};
    std::string text;  ///< UTF-8
};

/// Read-only view of one tool's reading record (readings k = 0..Count()-1, elements j).
/// Borrowed for the duration of one call; the engine copies what it needs.
class ReadingRecordView {
public:
    virtual ~ReadingRecordView() = default;
    virtual int Count() const = 0;
    virtual std::string Tag(int k) const = 0;  ///< the reading's name (UTF-8)
    virtual ReadingType Type(int k) const = 0;
    virtual int ElementCount(int k) const = 0;
    virtual ReadingElement Element(int k, int j) const = 0;
};
