// The reading record of an element: named readings, each a typed list of values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Types of one reading (`zrdGetType`) and what `zrdGetElemValue` copies per element.
enum ZkReadingType : int {
    ZRD_INT = 0,      ///< 32-bit signed integer
    ZRD_INT64 = 1,    ///< 64-bit signed integer
    ZRD_REAL = 2,     ///< double
    ZRD_TEXT = 3,     ///< text of at most 1024 bytes (UTF-8) and its terminating zero
    ZRD_COLOR = 4,    ///< three bytes: red, green, blue
    ZRD_SIZE = 5,     ///< two 32-bit integers: cx, cy
    ZRD_POINT = 6,    ///< two floats: x, y
    ZRD_LINE = 7,     ///< four floats: x1, y1, x2, y2
    ZRD_RECT = 8,     ///< four floats: left, top, right, bottom
    ZRD_ELLIPSE = 9,  ///< four floats: cx, cy, rx, ry
};

/// Numbers one element of `type` holds in `Reading::numbers` (0 for text, -1 for no type).
int zrdNumbersPerElement(int type);

/// A record of readings, filled by an element when it inspects or calculates. A reading keeps its
/// place once added, so a list that shows them by position stays in step. Thread: whoever holds
/// the element's UI lock.
class ZkReadings {
public:
    struct Reading {
        std::string tag;
        int type = ZRD_REAL;
        bool list = false;               ///< one element per item found (none when nothing is)
        std::vector<double> numbers;     ///< `zrdNumbersPerElement(type)` per element
        std::vector<std::string> texts;  ///< ZRD_TEXT
    };

    void Clear() { m_readings.clear(); }
    /// Adds a reading of that tag, type and shape when it is not there yet: a single value reads 0
    /// (or an empty text), a list holds nothing.
    void Declare(const std::string& tag, int type, bool list = false);
    /// Zeroes every single value and empties every list, keeping tags, types and order.
    void ZeroValues();

    /// Adds or replaces the reading of that tag (a replaced reading keeps its place).
    void SetInt(const std::string& tag, int value) { SetNumbers(tag, ZRD_INT, {double(value)}); }
    void SetInt64(const std::string& tag, std::int64_t value) { SetNumbers(tag, ZRD_INT64, {double(value)}); }
    void SetReal(const std::string& tag, double value) { SetNumbers(tag, ZRD_REAL, {value}); }
    void SetReals(const std::string& tag, std::vector<double> values) { SetNumbers(tag, ZRD_REAL, std::move(values)); }
    void SetText(const std::string& tag, const std::string& value) { SetTexts(tag, {value}); }
    void SetTexts(const std::string& tag, std::vector<std::string> values);
    void SetColor(const std::string& tag, int red, int green, int blue);
    /// x, y pairs.
    void SetPoints(const std::string& tag, std::vector<double> xyPairs) { SetNumbers(tag, ZRD_POINT, std::move(xyPairs)); }
    /// Four numbers per element, as the type lays them out.
    void SetQuads(const std::string& tag, int type, std::vector<double> quads) { SetNumbers(tag, type, std::move(quads)); }
    /// Replaces the values of a reading of any numeric type; a trailing partial element is dropped.
    void SetNumbers(const std::string& tag, int type, std::vector<double> numbers);

    int Count() const { return static_cast<int>(m_readings.size()); }
    const Reading* At(int index) const;
    const Reading* Find(const std::string& tag) const;
    /// First number of a numeric reading, or `fallback`.
    double Number(const std::string& tag, double fallback = 0.0) const;
    /// Number of elements of a reading (0 when absent).
    int ElementCount(const std::string& tag) const;

private:
    Reading& Slot(const std::string& tag);
    std::vector<Reading> m_readings;
};

int zrdGetCount(const ZkReadings* record);                     ///< 0 for null
const char* zrdGetTag(const ZkReadings* record, int index);    ///< null when out of range
int zrdGetType(const ZkReadings* record, int index);           ///< -1 when out of range
const void* zrdGetAttach(const ZkReadings* record, int index); ///< always null: nothing is attached
int zrdGetElemCount(const ZkReadings* record, int index);
/// Copies element `elem` of reading `index` into the buffer in the layout of its type (see
/// `ZkReadingType`). Returns the bytes written, 0 when out of range or the buffer is short.
int zrdGetElemValue(const ZkReadings* record, int index, int elem, void* buffer, std::size_t size);
