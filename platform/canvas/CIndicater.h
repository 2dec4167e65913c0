// The indicater: base of the marks, objects that only show something on the canvas.
#pragma once

#include "CUCObj.h"

/// A canvas object that draws but never inspects (`Inspect` fails, `GetResult` is empty). Its
/// settings rows, for the options window: caption, line colour and body colour.
/// Thread: as `CUCObj`.
class CIndicater : public CUCObj {
public:
    explicit CIndicater(int subclassType) : CUCObj(subclassType) {}

    int GetParamCount() const override;
    bool GetParamInfo(int index, ZkParamInfo* info) const override;
    bool SetParamValue(int index, double value, const std::string& text) override;

protected:
    CIndicater(const CIndicater& other) = default;
};
