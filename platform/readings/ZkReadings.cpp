// The reading record and its C-style accessors.
#include "ZkReadings.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Bytes a ZRD_TEXT value keeps. SetTexts cuts any longer text to this many bytes.
constexpr std::size_t kMaxTextBytes = 1024;

// Turns a stored double into T. NaN and infinities give 0, values at or beyond T's range clamp to
// its ends, and the rest round half away from zero. For uint8_t, 300.0 gives 255, -5.0 gives 0 and
// 2.5 gives 3.
template <class T>
T Saturate(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(std::llround(v));
}

// Copies count values only when the buffer holds all count*sizeof(T) bytes, and returns that byte
// count. A short buffer gets nothing written and 0 back.
template <class T>
int CopyOut(const T* values, std::size_t count, void* buffer, std::size_t size)
{
    if (size < count * sizeof(T))
        return 0;
    std::memcpy(buffer, values, count * sizeof(T));
    return static_cast<int>(count * sizeof(T));
}

}  // namespace

int zrdNumbersPerElement(int type)
{
    switch (type) {
    case ZRD_INT:
    case ZRD_INT64:
    case ZRD_REAL: return 1;
    case ZRD_TEXT: return 0;
    case ZRD_COLOR: return 3;
    case ZRD_SIZE:
    case ZRD_POINT: return 2;
    case ZRD_LINE:
    case ZRD_RECT:
    case ZRD_ELLIPSE: return 4;
    default: return -1;
    }
}

// Reuses the reading of that tag in place, emptying its values, so its index stays the same. An
// unknown tag is appended as a single ZRD_REAL, which the caller then retypes.
ZkReadings::Reading& ZkReadings::Slot(const std::string& tag)
{
    for (Reading& r : m_readings) {
        if (r.tag == tag) {
            r.numbers.clear();
            r.texts.clear();
            return r;
        }
    }
    m_readings.push_back(Reading{tag, ZRD_REAL, false, {}, {}});
    return m_readings.back();
}

void ZkReadings::Declare(const std::string& tag, int type, bool list)
{
    // An existing tag or an unknown type leaves the record unchanged. When a reading is added,
    // ZeroValues resets the values of all readings, not only the new one.
    if (Find(tag) || zrdNumbersPerElement(type) < 0)
        return;
    m_readings.push_back(Reading{tag, type, list, {}, {}});
    ZeroValues();
}

void ZkReadings::ZeroValues()
{
    for (Reading& r : m_readings) {
        r.numbers.clear();
        r.texts.clear();
        // A list stays empty. A single text gets one empty string, and a single numeric reading
        // gets its per-element count of zeros, such as three for ZRD_COLOR.
        if (r.list)
            continue;
        if (r.type == ZRD_TEXT)
            r.texts.emplace_back();
        else
            r.numbers.assign(static_cast<std::size_t>(zrdNumbersPerElement(r.type)), 0.0);
    }
}

void ZkReadings::SetTexts(const std::string& tag, std::vector<std::string> values)
{
    Reading& r = Slot(tag);
    r.type = ZRD_TEXT;
    // Each text longer than kMaxTextBytes is cut to that many bytes before it is stored.
    for (std::string& t : values) {
        if (t.size() > kMaxTextBytes)
            t.resize(kMaxTextBytes);
    }
    r.texts = std::move(values);
}

void ZkReadings::SetColor(const std::string& tag, int red, int green, int blue)
{
    SetNumbers(tag, ZRD_COLOR, {double(red), double(green), double(blue)});
}

void ZkReadings::SetNumbers(const std::string& tag, int type, std::vector<double> numbers)
{
    const int per = zrdNumbersPerElement(type);
    // Text (0 numbers per element) and unknown types (-1) return here without touching the record.
    if (per <= 0)
        return;
    // Drops a trailing partial element. Seven numbers for ZRD_POINT keep 7 - 7 % 2 = 6, which is
    // three points.
    numbers.resize(numbers.size() - numbers.size() % static_cast<std::size_t>(per));
    Reading& r = Slot(tag);
    r.type = type;
    r.numbers = std::move(numbers);
}

const ZkReadings::Reading* ZkReadings::At(int index) const
{
    return index >= 0 && index < Count() ? &m_readings[static_cast<std::size_t>(index)] : nullptr;
}

const ZkReadings::Reading* ZkReadings::Find(const std::string& tag) const
{
    for (const Reading& r : m_readings) {
        if (r.tag == tag)
            return &r;
    }
    return nullptr;
}

double ZkReadings::Number(const std::string& tag, double fallback) const
{
    const Reading* r = Find(tag);
    // Text readings and empty lists give the fallback. For ZRD_COLOR the first number is red.
    return r && r->type != ZRD_TEXT && !r->numbers.empty() ? r->numbers.front() : fallback;
}

int ZkReadings::ElementCount(const std::string& tag) const
{
    // Looks up the tag's index and counts through zrdGetElemCount, so both ways of counting agree.
    for (int k = 0; k < Count(); ++k) {
        if (m_readings[static_cast<std::size_t>(k)].tag == tag)
            return zrdGetElemCount(this, k);
    }
    return 0;
}

int zrdGetCount(const ZkReadings* record) { return record ? record->Count() : 0; }

const char* zrdGetTag(const ZkReadings* record, int index)
{
    const ZkReadings::Reading* r = record ? record->At(index) : nullptr;
    return r ? r->tag.c_str() : nullptr;
}

int zrdGetType(const ZkReadings* record, int index)
{
    const ZkReadings::Reading* r = record ? record->At(index) : nullptr;
    return r ? r->type : -1;
}

const void* zrdGetAttach(const ZkReadings*, int) { return nullptr; }

int zrdGetElemCount(const ZkReadings* record, int index)
{
    const ZkReadings::Reading* r = record ? record->At(index) : nullptr;
    if (!r)
        return 0;
    if (r->type == ZRD_TEXT)
        return static_cast<int>(r->texts.size());
    const int per = zrdNumbersPerElement(r->type);
    // Guards against a type with no numbers per element, which would otherwise divide by zero.
    return per > 0 ? static_cast<int>(r->numbers.size() / static_cast<std::size_t>(per)) : 0;
}

int zrdGetElemValue(const ZkReadings* record, int index, int elem, void* buffer, std::size_t size)
{
    const ZkReadings::Reading* r = record ? record->At(index) : nullptr;
    // Checking elem against the element count keeps the indexing below inside texts or numbers.
    if (!r || !buffer || elem < 0 || elem >= zrdGetElemCount(record, index))
        return 0;
    const auto e = static_cast<std::size_t>(elem);
    if (r->type == ZRD_TEXT) {
        const std::string& t = r->texts[e];
        // The byte count includes the terminating zero, so a 5-byte text needs a 6-byte buffer.
        return CopyOut(t.c_str(), t.size() + 1, buffer, size);
    }
    const std::size_t per = static_cast<std::size_t>(zrdNumbersPerElement(r->type));
    // Element e starts at e*per. For a ZRD_RECT, elem 1 reads numbers[4] through numbers[7].
    const double* v = &r->numbers[e * per];
    switch (r->type) {
    case ZRD_INT: {
        const std::int32_t i = Saturate<std::int32_t>(v[0]);
        return CopyOut(&i, 1, buffer, size);
    }
    case ZRD_INT64: {
        const std::int64_t i = Saturate<std::int64_t>(v[0]);
        return CopyOut(&i, 1, buffer, size);
    }
    case ZRD_REAL: return CopyOut(v, 1, buffer, size);
    case ZRD_COLOR: {
        const std::uint8_t c[3] = {Saturate<std::uint8_t>(v[0]), Saturate<std::uint8_t>(v[1]),
                                   Saturate<std::uint8_t>(v[2])};
        return CopyOut(c, 3, buffer, size);
    }
    case ZRD_SIZE: {
        const std::int32_t s[2] = {Saturate<std::int32_t>(v[0]), Saturate<std::int32_t>(v[1])};
        return CopyOut(s, 2, buffer, size);
    }
    // Handles ZRD_POINT (2 numbers) and ZRD_LINE, ZRD_RECT and ZRD_ELLIPSE (4 numbers), so f
    // always fits. Each number is narrowed to float.
    default: {
        float f[4] = {};
        for (std::size_t i = 0; i < per; ++i)
            f[i] = static_cast<float>(v[i]);
        return CopyOut(f, per, buffer, size);
    }
    }
}
