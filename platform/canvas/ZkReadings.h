// The reading record of an element: named readings, each a typed list of values.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// Types of one reading (`zrdGetType`).
enum ZkReadingType : int {
    ZRD_INT = 0,     ///< int values
    ZRD_REAL = 1,    ///< double values
    ZRD_TEXT = 2,    ///< text values, UTF-8
    ZRD_POINT = 3,   ///< points, two doubles each
};

/// A record of readings, filled by an element when it inspects or calculates. Thread: whoever
/// holds the element's UI lock.
class ZkReadings {
public:
    struct Reading {
        std::string tag;
        int type = ZRD_REAL;
        std::vector<double> numbers;     ///< ZRD_INT, ZRD_REAL; x, y pairs for ZRD_POINT
        std::vector<std::string> texts;  ///< ZRD_TEXT
    };

    void Clear() { m_readings.clear(); }
    /// Adds or replaces the reading of that tag.
    void SetReal(const std::string& tag, double value) { SetReals(tag, {value}); }
    void SetReals(const std::string& tag, std::vector<double> values);
    void SetInt(const std::string& tag, int value);
    void SetText(const std::string& tag, const std::string& value);
    void SetPoints(const std::string& tag, std::vector<double> xyPairs);

    int Count() const { return static_cast<int>(m_readings.size()); }
    const Reading* At(int index) const;
    const Reading* Find(const std::string& tag) const;
    /// First value of a numeric reading, or `fallback`.
    double Number(const std::string& tag, double fallback = 0.0) const;

private:
    Reading& Slot(const std::string& tag);
    std::vector<Reading> m_readings;
};

int zrdGetCount(const ZkReadings* record);                     ///< 0 for null
const char* zrdGetTag(const ZkReadings* record, int index);    ///< null when out of range
int zrdGetType(const ZkReadings* record, int index);           ///< -1 when out of range
const void* zrdGetAttach(const ZkReadings* record, int index); ///< always null: nothing is attached
int zrdGetElemCount(const ZkReadings* record, int index);
/// Copies element `elem` of reading `index` into the buffer: an int, a double, a terminated
/// text, or two doubles. Returns the bytes written, 0 when out of range or the buffer is short.
int zrdGetElemValue(const ZkReadings* record, int index, int elem, void* buffer, std::size_t size);
