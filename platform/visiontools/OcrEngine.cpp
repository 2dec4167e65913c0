// Tesseract set up for single text lines.
#include "OcrEngine.h"

#include <omp.h>
#include <tesseract/baseapi.h>

#include <vector>

namespace {

/// The code point starting at `utf8[i]` (0 for a malformed sequence); `i` moves past it.
char32_t NextCodePoint(const std::string& utf8, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    const unsigned char lead = byte(i);
    // The lead byte gives the continuation count: 0xxxxxxx gives none, 110xxxxx one, 1110xxxx two
    // and 11110xxx three; any other lead is malformed.
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    // A sequence cut short by the end of the string is malformed. Each malformed case advances one
    // byte, so callers' loops always progress.
    if (extra < 0 || i + std::size_t(extra) >= utf8.size()) {
        ++i;
        return 0;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + std::size_t(k)) & 0xC0) != 0x80) {
            ++i;
            return 0;
        }
        c = (c << 6) | (byte(i + std::size_t(k)) & 0x3F);
    }
    i += std::size_t(extra) + 1;
    return c;
}

bool IsHan(char32_t c)
{
    // These are the Unicode blocks for CJK symbols and punctuation, Hiragana and Katakana, CJK
    // Extension A, CJK Unified Ideographs, CJK Compatibility Ideographs, and Halfwidth and
    // Fullwidth Forms.
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

}  // namespace

OcrEngine::OcrEngine() = default;
// The copy deliberately takes neither engine nor languages, so its first Ensure starts a fresh
// engine.
OcrEngine::OcrEngine(const OcrEngine&) {}
OcrEngine::~OcrEngine()
{
    if (m_api)
        m_api->End();
}

// The engine is kept only for the same language string. Otherwise the old one is ended and
// replaced; if Init fails there is no engine, and ReadLine returns empty text.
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
    // This passes one byte per pixel and the row step, so an 8-bit single-channel ROI view with
    // padded rows is read correctly.
    m_api->SetImage(gray.data, gray.cols, gray.rows, 1, static_cast<int>(gray.step));
    // The returned buffer is released by unique_ptr<char[]>, that is with delete[].
    std::unique_ptr<char[]> text(m_api->GetUTF8Text());
    *confidence = std::max(0, m_api->MeanTextConf()) / 100.0;
    // Clear drops the image, so the engine keeps no reference to `gray`'s pixels after this call.
    m_api->Clear();
    std::string line = text ? text.get() : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return JoinHanCharacters(line);
}

// Splits the text into code points with their byte ranges. Malformed bytes become one-byte pieces
// with code 0, which are copied through unchanged.
std::string OcrEngine::JoinHanCharacters(const std::string& utf8)
{
    struct Piece {
        std::size_t from, to;
        char32_t c;
    };
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t from = i;
        const char32_t c = NextCodePoint(utf8, i);
        pieces.push_back({from, i, c});
    }
    std::string joined;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].c == U' ') {
            std::size_t next = k;
            while (next < pieces.size() && pieces[next].c == U' ')
                ++next;
            // A run of ASCII spaces is dropped only when Han characters stand on both sides: "中 文
            // A" becomes "中文 A". Leading and trailing runs are kept.
            if (k > 0 && next < pieces.size() && IsHan(pieces[k - 1].c) && IsHan(pieces[next].c)) {
                // After the loop's increment, k lands on the Han character that follows the gap.
                k = next - 1;  // the whole gap goes
                continue;
            }
        }
        joined.append(utf8, pieces[k].from, pieces[k].to - pieces[k].from);
    }
    return joined;
}
