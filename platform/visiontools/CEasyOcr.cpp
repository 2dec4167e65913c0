// The line reader: the area scaled to a comfortable character height, dark on light, read by Tesseract.
#include "CEasyOcr.h"

#include "ToolPixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

constexpr double kReadHeight = 40.0;  // character height Tesseract reads best, in pixels

int CountCharacters(const std::string& utf8)
{
    int n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80 && c != ' ' ? 1 : 0;
    return n;
}

}  // namespace

CEasyOcr::CEasyOcr(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddChoice("charset", "字符集", {"数字", "大写字母", "数字与大写字母", "全部"}, 2);
    m_params.AddInt("char_height", "字符高度", 4, 500, 24);
    m_params.AddText("expected", "期望内容", "");
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.6);
    m_result.Declare("text", ZRD_TEXT);
    m_result.Declare("score", ZRD_REAL);
    m_result.Declare("count", ZRD_INT);
}

bool CEasyOcr::InspectShot(int* code)
{
    AreaPixels area;
    if ((*code = CutArea(*this, m_shot, false, &area)) != kToolOk)
        return false;
    const int charset = ParamInt("charset", 2);
    if (!m_engine.Ensure(charset == 3 ? "eng+chi_sim" : "eng")) {
        *code = kToolNoLibrary;
        return false;
    }
    // the blank stays in every list: without it Tesseract joins the words and reports no confidence
    static const char* const kWhitelists[] = {"0123456789 ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ ",
                                              "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ", ""};
    cv::Scalar inside, spread;
    cv::meanStdDev(area.pixels, inside, spread, area.mask);
    if (spread[0] < 2.0)
        return false;  // a plain surface holds no print
    cv::Mat pixels = area.pixels.clone();
    pixels.setTo(inside, ~area.mask);
    if (cv::mean(pixels)[0] < 128)
        cv::bitwise_not(pixels, pixels);  // light print on a dark part
    const double scale = std::clamp(kReadHeight / std::max(1, ParamInt("char_height", 24)), 0.25, 6.0);
    cv::resize(pixels, pixels, cv::Size(), scale, scale, scale > 1 ? cv::INTER_CUBIC : cv::INTER_AREA);
    cv::copyMakeBorder(pixels, pixels, 16, 16, 16, 16, cv::BORDER_REPLICATE);
    double confidence = 0.0;
    const std::string text = m_engine.ReadLine(pixels, kWhitelists[std::clamp(charset, 0, 3)], &confidence);
    m_result.SetText("text", text);
    m_result.SetReal("score", confidence);
    m_result.SetInt("count", CountCharacters(text));
    const std::string expected = ParamText("expected");
    return !text.empty() && confidence >= ParamValue("min_score", 0.6) && (expected.empty() || text == expected);
}
