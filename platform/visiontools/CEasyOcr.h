// The CEasyOcr tool base: reads one line of printed characters in its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"
#include "OcrEngine.h"

/// Base of the tool that reads one line of printed characters in its area with Tesseract, the
/// "charset" setting as whitelist ("全部": English and simplified Chinese); readings text, score
/// (mean confidence 0..1) and count (characters read, blanks not counted). Passes at "min_score"
/// and, when "expected" is set, with that text. Thread: as `CUCObj`.
class CEasyOcr : public CVisionTool<CAreaCal> {
public:
    explicit CEasyOcr(int subclassType);

protected:
    CEasyOcr(const CEasyOcr& other) = default;
    bool InspectShot(int* code) override;

private:
    OcrEngine m_engine;
};
