// The settings layer every vision tool adds over its canvas base: a parameter table and its body.
#pragma once

#include "ToolParamTable.h"
#include "ZkParamInfo.h"

#include <string>

class ZkStream;

/// Gives a tool over `Base` (CAreaCal, CMatchCal or CCaliber) its settings table, which the
/// generic options dialog edits and the tool's body stores after its base's fields. Thread: as `CUCObj`.
template <class Base>
class CVisionTool : public Base {
public:
    using Base::Base;

    int GetParamCount() const override { return m_params.Count(); }
    bool GetParamInfo(int index, ZkParamInfo* info) const override
    {
        const ZkParamInfo* row = m_params.At(index);
        if (!row || !info)
            return false;
        *info = *row;
        return true;
    }
    bool SetParamValue(int index, double value, const std::string& text) override
    {
        return m_params.Set(index, value, text);
    }

    /// No image algorithm is built for this tool yet: fails with the base's unsupported error
    /// (-8), leaves no pass reading and says so in the "message" reading.
    int Inspect(int* error) override
    {
        const int passed = Base::Inspect(error);
        if (!passed)
            this->m_result.SetText("message", "该算子的检测算法尚未提供");
        return passed;
    }

    const ToolParamTable& Params() const { return m_params; }
    /// The value of the setting with that key, or `fallback`.
    double ParamValue(const char* key, double fallback = 0.0) const { return m_params.Value(key, fallback); }

protected:
    CVisionTool(const CVisionTool& other) = default;
    int SerializeBody(ZkStream* stream, int read) override
    {
        return Base::SerializeBody(stream, read) && m_params.Serialize(stream, read);
    }

    ToolParamTable m_params;
};
