// One Tesseract engine per tool, started on first use for the languages it needs.
#pragma once

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace tesseract {
class TessBaseAPI;
}

/// Reads one line of text. A copy starts without an engine (an engine belongs to one tool).
/// Thread: one user at a time.
class OcrEngine {
public:
    OcrEngine();
    OcrEngine(const OcrEngine&);
    OcrEngine& operator=(const OcrEngine&) = delete;
    ~OcrEngine();

    /// Starts (or keeps) an engine for `languages` ("eng", "eng+chi_sim"); false when Tesseract
    /// or the language data is missing.
    bool Ensure(const std::string& languages);
    /// The text of one line in `gray` (dark on light), limited to `whitelist` when not empty, and
    /// its mean confidence in 0..1.
    std::string ReadLine(const cv::Mat& gray, const std::string& whitelist, double* confidence);

    /// `utf8` without the blanks Tesseract puts between two Chinese or Japanese characters (the
    /// script has no word gaps); blanks next to Latin letters or digits stay.
    static std::string JoinHanCharacters(const std::string& utf8);

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    std::string m_languages;
};
