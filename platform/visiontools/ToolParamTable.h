// The ordered, range-checked settings of one vision tool, as the generic options dialog edits them.
#pragma once

#include "ZkParamInfo.h"

#include <string>
#include <vector>

class ZkStream;

/// Settings rows with unique keys. Numbers are clamped to their row's range on every store
/// (integers rounded, flags to 0/1, choices to a valid row), so no caller can leave a tool with a
/// value its algorithm cannot take. Thread: as the tool that holds it.
class ToolParamTable {
public:
    /// Appends a row (its value clamped); a row whose key is already present is dropped.
    void Add(ZkParamInfo row);
    void AddInt(const char* key, const char* label, int minimum, int maximum, int value);
    void AddReal(const char* key, const char* label, double minimum, double maximum, double value);
    void AddFlag(const char* key, const char* label, bool value);
    void AddChoice(const char* key, const char* label, std::vector<std::string> choices, int value);
    void AddText(const char* key, const char* label, const char* value);

    int Count() const { return static_cast<int>(m_rows.size()); }
    /// Null for an index out of range.
    const ZkParamInfo* At(int index) const;
    const ZkParamInfo* Find(const std::string& key) const;
    /// Stores into row `index`: `value` for numeric rows, `text` for text rows. False out of range.
    bool Set(int index, double value, const std::string& text);
    /// The number of the row with that key, or `fallback`.
    double Value(const std::string& key, double fallback = 0.0) const;

    /// Count, then key, number and text of each row. Reading matches rows by key, ignores keys
    /// it does not know and clamps what it reads, so an old or foreign body never sets a value
    /// out of range. Non-zero on success.
    int Serialize(ZkStream* stream, int read);

private:
    std::vector<ZkParamInfo> m_rows;
};
