// Tesseract set up for single text lines.
#include "OcrEngine.h"

#include <omp.h>
#include <tesseract/baseapi.h>

OcrEngine::OcrEngine() = default;
OcrEngine::OcrEngine(const OcrEngine&) {}
OcrEngine::~OcrEngine()
{
    if (m_api)
        m_api->End();
}

bool OcrEngine::Ensure(const std::string& languages)
{
    if (m_api && m_languages == languages)
        return true;
    if (m_api)
        m_api->End();
    m_api = std::make_unique<tesseract::TessBaseAPI>();
    // null data path: Tesseract's own default, or TESSDATA_PREFIX
    if (m_api->Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
        m_api.reset();
        m_languages.clear();
        return false;
    }
    m_languages = languages;
    return true;
}

std::string OcrEngine::ReadLine(const cv::Mat& gray, const std::string& whitelist, double* confidence)
{
    *confidence = 0.0;
    if (!m_api || gray.empty())
        return {};
    // one line reads in tens of milliseconds on one thread; Tesseract's OpenMP team on a busy
    // inspection machine makes it a second or more
    omp_set_num_threads(1);
    m_api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    m_api->SetVariable("tessedit_char_whitelist", whitelist.c_str());
    m_api->SetImage(gray.data, gray.cols, gray.rows, 1, static_cast<int>(gray.step));
    std::unique_ptr<char[]> text(m_api->GetUTF8Text());
    *confidence = std::max(0, m_api->MeanTextConf()) / 100.0;
    m_api->Clear();
    std::string line = text ? text.get() : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}
