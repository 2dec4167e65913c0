// The layer every vision tool adds over its canvas base: settings, fixed readings, a taught model.
#pragma once

#include "ToolError.h"
#include "ToolModel.h"
#include "ToolParamTable.h"
#include "ZkParamInfo.h"
#include "ZkReadings.h"

#include <string>

class ZkStream;

/// Gives a tool over `Base` (CAreaCal, CMatchCal or CCaliber) its settings table, which the
/// generic options dialog edits and the tool's body stores after its base's fields, and its taught
/// model, stored after the settings. The record starts with "pass" and "error" and keeps the
/// readings a kind declares from construction on. Thread: as `CUCObj`.
template <class Base>
class CVisionTool : public Base {
public:
    // two plain constructors, not a forwarding one, which would outbid the copy constructor
    explicit CVisionTool(int subclassType) : Base(subclassType) { DeclareCommonReadings(); }
    CVisionTool(int subclassType, int pickType) : Base(subclassType, pickType) { DeclareCommonReadings(); }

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

    /// Runs the kind's algorithm on the last shot: 1 passed, 0 failed with `*error` one of
    /// `ToolError`. An error zeroes every value and empties every list; a run that found values
    /// outside its limits (error 0) keeps them, so the operator sees why it failed.
    int Inspect(int* error) override
    {
        this->m_result.ZeroValues();
        int code = kToolOk;
        bool passed = InspectShot(&code);
        if (code != kToolOk) {
            passed = false;
            this->m_result.ZeroValues();
        }
        this->m_result.SetInt("pass", passed ? 1 : 0);
        this->m_result.SetInt("error", code);
        this->m_lastPass = passed ? 1 : 0;
        if (error)
            *error = code;
        return passed ? 1 : 0;
    }

    void ClearLearned() override { m_model.Clear(); }
    bool IsLearned() const override { return !m_model.Empty(); }
    const ToolModel& Model() const { return m_model; }

    const ToolParamTable& Params() const { return m_params; }
    /// The value of the setting with that key, or `fallback`.
    double ParamValue(const char* key, double fallback = 0.0) const { return m_params.Value(key, fallback); }
    int ParamInt(const char* key, int fallback = 0) const { return static_cast<int>(m_params.Value(key, fallback)); }
    std::string ParamText(const char* key) const
    {
        const ZkParamInfo* row = m_params.Find(key);
        return row ? row->text : std::string();
    }

protected:
    CVisionTool(const CVisionTool& other) = default;
    void DeclareCommonReadings()
    {
        this->m_result.Declare("pass", ZRD_INT);
        this->m_result.Declare("error", ZRD_INT);
    }
    int SerializeBody(ZkStream* stream, int read) override
    {
        return Base::SerializeBody(stream, read) && m_params.Serialize(stream, read) &&
               m_model.Serialize(stream, read);
    }
    /// The kind's algorithm: fills the readings and returns whether the part passed; sets
    /// `*code` on an error.
    virtual bool InspectShot(int* code) = 0;

    ToolParamTable m_params;
    ToolModel m_model;
};
