// Range-checked storage and the body stream of a vision tool's settings.
#include "ToolParamTable.h"

#include "CDiskHelper.h"
#include "ZkStream.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxRows = 256;
constexpr std::size_t kMaxKeyBytes = 64;
constexpr std::size_t kMaxTextBytes = 1024;

double Clamp(const ZkParamInfo& row, double value)
{
    // A NaN or infinity falls back to the row's minimum before the kind's own rule applies.
    if (!std::isfinite(value))
        value = row.minimum;
    switch (row.kind) {
    case ZkParamKind::Flag:
        return value != 0.0 ? 1.0 : 0.0;
    case ZkParamKind::Choice: {
        const double last = row.choices.empty() ? 0.0 : static_cast<double>(row.choices.size() - 1);
        // Choices round to the nearest index, for example 1.6 gives 2, capped at the last choice;
        // with no choices only 0 remains.
        return std::clamp(std::round(value), 0.0, last);
    }
    case ZkParamKind::Int:
        // The bounds are pulled inward to whole numbers: with minimum 0.5 and maximum 9.7, a value
        // of 12 becomes 9 and -3 becomes 1.
        return std::clamp(std::round(value), std::ceil(row.minimum), std::floor(row.maximum));
    case ZkParamKind::Real:
        return std::clamp(value, row.minimum, row.maximum);
    case ZkParamKind::Color:
        return std::clamp(std::round(value), 0.0, static_cast<double>(0xFFFFFF));
    case ZkParamKind::Text:
    case ZkParamKind::File:
        // Text and File values pass through unchanged.
        break;
    }
    return value;
}

}  // namespace

void ToolParamTable::Add(ZkParamInfo row)
{
    // The first row with a key wins; a later Add with the same key is dropped without notice.
    if (Find(row.key))
        return;
    if (row.kind != ZkParamKind::Text)
        row.value = Clamp(row, row.value);
    m_rows.push_back(std::move(row));
}

void ToolParamTable::AddInt(const char* key, const char* label, int minimum, int maximum, int value)
{
    Add({key, label, ZkParamKind::Int, double(minimum), double(maximum), double(value), {}, {}});
}

void ToolParamTable::AddReal(const char* key, const char* label, double minimum, double maximum, double value)
{
    Add({key, label, ZkParamKind::Real, minimum, maximum, value, {}, {}});
}

void ToolParamTable::AddFlag(const char* key, const char* label, bool value)
{
    Add({key, label, ZkParamKind::Flag, 0.0, 1.0, value ? 1.0 : 0.0, {}, {}});
}

void ToolParamTable::AddChoice(const char* key, const char* label, std::vector<std::string> choices, int value)
{
    const double last = choices.empty() ? 0.0 : double(choices.size() - 1);
    // The maximum is the last choice index, so three choices give 0 to 2.
    Add({key, label, ZkParamKind::Choice, 0.0, last, double(value), {}, std::move(choices)});
}

void ToolParamTable::AddText(const char* key, const char* label, const char* value)
{
    Add({key, label, ZkParamKind::Text, 0.0, 0.0, 0.0, value, {}});
}

const ZkParamInfo* ToolParamTable::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return &m_rows[static_cast<std::size_t>(index)];
}

// A linear scan. The pointer points into the row vector, so a later Add may invalidate it.
const ZkParamInfo* ToolParamTable::Find(const std::string& key) const
{
    for (const ZkParamInfo& row : m_rows) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

bool ToolParamTable::Set(int index, double value, const std::string& text)
{
    if (index < 0 || index >= Count())
        return false;
    ZkParamInfo& row = m_rows[static_cast<std::size_t>(index)];
    // Text rows ignore value and keep at most 1024 bytes of text; every other kind ignores text.
    if (row.kind == ZkParamKind::Text)
        row.text = text.substr(0, kMaxTextBytes);
    else
        row.value = Clamp(row, value);
    return true;
}

double ToolParamTable::Value(const std::string& key, double fallback) const
{
    const ZkParamInfo* row = Find(key);
    return row ? row->value : fallback;
}

int ToolParamTable::Serialize(ZkStream* stream, int read)
{
    if (!read) {
        if (!CDiskHelper::Write(stream, Count()))
            return 0;
        for (const ZkParamInfo& row : m_rows) {
            if (!CDiskHelper::Write(stream, row.key) || !CDiskHelper::Write(stream, row.value) ||
                !CDiskHelper::Write(stream, row.text))
                return 0;
        }
        return 1;
    }
    int count = 0;
    // At most 256 rows are accepted, and keys and texts are read with byte limits of 64 and 1024.
    if (!CDiskHelper::Read(stream, &count) || count < 0 || count > kMaxRows)
        return 0;
    for (int i = 0; i < count; ++i) {
        std::string key, text;
        double value = 0.0;
        if (!CDiskHelper::Read(stream, &key, kMaxKeyBytes) || !CDiskHelper::Read(stream, &value) ||
            !CDiskHelper::Read(stream, &text, kMaxTextBytes))
            return 0;
        // Unknown keys are read and skipped, and rows the body lacks keep their current values. A
        // read failure midway leaves the earlier rows already set.
        for (int r = 0; r < Count(); ++r) {
            if (m_rows[static_cast<std::size_t>(r)].key == key)
                Set(r, value, text);
        }
    }
    return 1;
}
