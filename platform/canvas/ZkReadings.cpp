// The reading record and its C-style accessors.
#include "ZkReadings.h"

#include <cstring>

// Finds the reading with this tag and empties both of its lists, so each Set method overwrites it
// in place and keeps its position in `Count`/`At` order. An unknown tag is appended instead, so
// the Set methods never create two readings with one tag. The returned reference points into
// `m_readings` and must not be held across another append.
ZkReadings::Reading& ZkReadings::Slot(const std::string& tag)
{
    for (Reading& r : m_readings) {
        if (r.tag == tag) {
            r.numbers.clear();
            r.texts.clear();
            return r;
        }
    }
    m_readings.push_back(Reading{tag, ZRD_REAL, {}, {}});
    return m_readings.back();
}

void ZkReadings::SetReals(const std::string& tag, std::vector<double> values)
{
    Reading& r = Slot(tag);
    r.type = ZRD_REAL;
    r.numbers = std::move(values);
}

void ZkReadings::SetInt(const std::string& tag, int value)
{
    Reading& r = Slot(tag);
    r.type = ZRD_INT;
    r.numbers = {static_cast<double>(value)};
}

void ZkReadings::SetText(const std::string& tag, const std::string& value)
{
    Reading& r = Slot(tag);
    r.type = ZRD_TEXT;
    r.texts = {value};
}

void ZkReadings::SetPoints(const std::string& tag, std::vector<double> xyPairs)
{
    // An odd count drops the last value, so 5 values become 4 and make 2 points; the x, y pairing
    // of `numbers` depends on this.
    if (xyPairs.size() % 2 != 0)
        xyPairs.pop_back();
    Reading& r = Slot(tag);
    r.type = ZRD_POINT;
    r.numbers = std::move(xyPairs);
}

const ZkReadings::Reading* ZkReadings::At(int index) const
{
    // Indices run from 0 to Count() - 1; anything else, negative included, gives nullptr.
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
    // Int readings are stored as doubles, so they pass here too. A text reading, or a real reading
    // set from an empty vector, gives `fallback`.
    return r && r->type != ZRD_TEXT && !r->numbers.empty() ? r->numbers.front() : fallback;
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
    // Points count as pairs, so 6 stored numbers report 3 elements.
    if (r->type == ZRD_POINT)
        return static_cast<int>(r->numbers.size() / 2);
    return static_cast<int>(r->numbers.size());
}

int zrdGetElemValue(const ZkReadings* record, int index, int elem, void* buffer, std::size_t size)
{
    const ZkReadings::Reading* r = record ? record->At(index) : nullptr;
    // The upper bound comes from zrdGetElemCount, so for points `elem` counts pairs, not numbers.
    if (!r || !buffer || elem < 0 || elem >= zrdGetElemCount(record, index))
        return 0;
    const auto e = static_cast<std::size_t>(elem);
    switch (r->type) {
    case ZRD_INT: {
        // Int values were stored as doubles and are converted back, exactly for any int.
        const int v = static_cast<int>(r->numbers[e]);
        if (size < sizeof v)
            return 0;
        std::memcpy(buffer, &v, sizeof v);
        return static_cast<int>(sizeof v);
    }
    case ZRD_REAL:
        if (size < sizeof(double))
            return 0;
        std::memcpy(buffer, &r->numbers[e], sizeof(double));
        return static_cast<int>(sizeof(double));
    case ZRD_POINT:
        if (size < 2 * sizeof(double))
            return 0;
        // Element e is the pair at 2e: elem 1 copies numbers[2] and numbers[3].
        std::memcpy(buffer, &r->numbers[2 * e], 2 * sizeof(double));
        return static_cast<int>(2 * sizeof(double));
    // Reached by ZRD_TEXT. The size counts the terminator, so "abc" needs a 4-byte buffer and
    // returns 4.
    default: {
        const std::string& t = r->texts[e];
        if (size < t.size() + 1)
            return 0;
        std::memcpy(buffer, t.c_str(), t.size() + 1);
        return static_cast<int>(t.size() + 1);
    }
    }
}
