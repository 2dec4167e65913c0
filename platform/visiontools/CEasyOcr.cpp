// The line reader: the area scaled to a comfortable character height, dark on light, read by Tesseract.
#include "CEasyOcr.h"

#include "ToolPixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace {

// Character height the line is scaled to, in pixels: Tesseract reads print of this height as well
// as taller print (it normalises every line to its own height), and each pixel more costs time.
constexpr double kReadHeight = 24.0;
constexpr int kMargin = 16;  // paper added around the line, in pixels of the scaled line

uchar MedianLevel(const cv::Mat& gray)
{
    std::vector<uchar> levels(gray.begin<uchar>(), gray.end<uchar>());
    std::nth_element(levels.begin(), levels.begin() + std::ptrdiff_t(levels.size() / 2), levels.end());
    return levels[levels.size() / 2];
}

/// Paints over the strokes of neighbouring lines that the box cuts (dark on light): ink that
/// touches the top edge and ends above the middle row, or touches the bottom edge and starts
/// below it. Tesseract otherwise reads them as a line of their own or as part of this one.
void EraseCutNeighbours(cv::Mat& gray, uchar paper)
{
    cv::Mat ink, labels, stats, centroids;
    cv::threshold(gray, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8);
    cv::Mat cut(gray.size(), CV_8UC1, cv::Scalar(0));
    for (int k = 1; k < count; ++k) {
        const int top = stats.at<int>(k, cv::CC_STAT_TOP), bottom = top + stats.at<int>(k, cv::CC_STAT_HEIGHT);
        if ((top == 0 && bottom <= gray.rows / 2) || (bottom == gray.rows && top >= gray.rows / 2))
            cut.setTo(255, labels == k);
    }
    cv::dilate(cut, cut, cv::Mat());  // with their anti-aliased rims
    gray.setTo(paper, cut);
}

/// The line with paper around it: the edge rows repeated (as the print continues), a plain border
/// at the paper's level, or none. Tesseract reads some lines only one of these ways.
enum class Margin { Replicated, Paper, None };
cv::Mat WithMargin(const cv::Mat& gray, Margin margin, uchar paper)
{
    if (margin == Margin::None)
        return gray;
    cv::Mat out;
    cv::copyMakeBorder(gray, out, kMargin, kMargin, kMargin, kMargin,
                       margin == Margin::Replicated ? cv::BORDER_REPLICATE : cv::BORDER_CONSTANT, cv::Scalar::all(paper));
    return out;
}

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
    const uchar paper = MedianLevel(pixels);
    EraseCutNeighbours(pixels, paper);
    const double scale = std::clamp(kReadHeight / std::max(1, ParamInt("char_height", 24)), 0.25, 6.0);
    cv::resize(pixels, pixels, cv::Size(), scale, scale, scale > 1 ? cv::INTER_CUBIC : cv::INTER_AREA);
    const double minScore = ParamValue("min_score", 0.6);
    const char* whitelist = kWhitelists[std::clamp(charset, 0, 3)];
    std::string text;
    double confidence = 0.0;
    // the other margins only when the usual one reads nothing good enough; the most confident read wins
    for (const Margin margin : {Margin::Replicated, Margin::Paper, Margin::None}) {
        double tryConfidence = 0.0;
        std::string tryText = m_engine.ReadLine(WithMargin(pixels, margin, paper), whitelist, &tryConfidence);
        if (!tryText.empty() && (text.empty() || tryConfidence > confidence))
            text = std::move(tryText), confidence = tryConfidence;
        if (!text.empty() && confidence >= minScore)
            break;
    }
    m_result.SetText("text", text);
    m_result.SetReal("score", confidence);
    m_result.SetInt("count", CountCharacters(text));
    const std::string expected = ParamText("expected");
    return !text.empty() && confidence >= minScore && (expected.empty() || text == expected);
}
