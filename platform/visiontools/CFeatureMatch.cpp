// The feature classifier: the largest object's shape features against the taught classes' means.
#include "CFeatureMatch.h"

#include "MatchSupport.h"
#include "ToolPixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFeatures = 4;  // spread and elongation (first two Hu moments), circularity, aspect
constexpr std::size_t kPerClass = 1 + kFeatures;  // sample count, then the feature means

// Features of the largest object (Otsu split, the object being the side the border is not).
bool ShapeFeatures(const cv::Mat& gray, std::vector<double>* features, std::vector<cv::Point>* outline)
{
    // The threshold value 0 is ignored because the Otsu flag picks the split from the histogram,
    // so the binary image adapts to each cut's own grey levels.
    cv::Mat objects;
    cv::threshold(gray, objects, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    ObjectsAgainstBorder(&objects);
    std::vector<std::vector<cv::Point>> contours;
    // Only outer outlines are kept, so holes inside an object never count as objects, and every
    // outline point is kept so area, perimeter and moments use the full outline.
    cv::findContours(objects, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    const auto largest = std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
        return cv::contourArea(a) < cv::contourArea(b);
    });
    // Fails when there is no outline or the largest one has an area below 16 square pixels; both
    // callers then report nothing found.
    if (largest == contours.end() || cv::contourArea(*largest) < 16.0)
        return false;
    double hu[7];
    cv::HuMoments(cv::moments(*largest), hu);
    features->clear();
    // the higher Hu moments of round or square shapes are near zero and their logarithms mere noise
    features->push_back(hu[0]);
    // The second Hu moment is clamped at zero so the square root never sees a negative value.
    features->push_back(std::sqrt(std::max(hu[1], 0.0)));
    const double area = cv::contourArea(*largest), perimeter = cv::arcLength(*largest, true);
    // Circularity is 4πA/P²: 1 for a circle and π/4 (about 0.785) for a square, since a side s
    // gives 4π·s²/(4s)². The floor on P² keeps a zero perimeter from dividing by zero.
    features->push_back(4.0 * CV_PI * area / std::max(perimeter * perimeter, 1e-9));
    const cv::RotatedRect box = cv::minAreaRect(*largest);
    // Aspect is the short side over the long side of the smallest turned box, in 0..1; a 20 by 40
    // box gives 0.5.
    features->push_back(std::min(box.size.width, box.size.height) / std::max<double>(std::max(box.size.width, box.size.height), 1e-9));
    *outline = *largest;
    return true;
}

}  // namespace

CFeatureMatch::CFeatureMatch(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddInt("classes", "类别数量", 1, 64, 2);
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.6);
    m_params.AddInt("teach_class", "学习类别", 1, 64, 1);
    m_result.Declare("class", ZRD_INT);
    m_result.Declare("score", ZRD_REAL);
}

int CFeatureMatch::Learn(ZkImage image, const __zk_rect* rect)
{
    cv::Mat gray;
    cv::Point origin;
    // Cuts the given rectangle, or else the search area's current rectangle, from the given image
    // or the last shot; a failed cut teaches nothing and returns 0.
    if (CutRect(image ? image : m_shot, rect ? *rect : GetArea()->GetCurRect(), false, &gray, &origin) != kToolOk)
        return 0;
    std::vector<double> f;
    std::vector<cv::Point> outline;
    if (!ShapeFeatures(gray, &f, &outline))
        return 0;
    // The taught slot is "teach_class" clamped to "classes", counted from zero; "teach_class" 5
    // with "classes" 3 teaches slot 2.
    const std::size_t slot = std::size_t(std::min(ParamInt("teach_class", 1), ParamInt("classes", 2)) - 1);
    // The model only grows, padding with zeros, so classes taught earlier keep their counts and
    // means.
    if (m_model.numbers.size() < kPerClass * (slot + 1))
        m_model.numbers.resize(kPerClass * (slot + 1), 0.0);
    double* c = &m_model.numbers[kPerClass * slot];
    // n is the number of samples already taught into this slot; a mean of 0.5 over 3 samples plus
    // a new 0.9 gives (1.5 + 0.9) / 4 = 0.6.
    const double n = c[0];
    for (int i = 0; i < kFeatures; ++i)
        c[1 + i] = (c[1 + i] * n + f[std::size_t(i)]) / (n + 1.0);  // running mean of the samples
    c[0] = n + 1.0;
    m_model.Touch();
    return 1;
}

bool CFeatureMatch::InspectShot(int* code)
{
    m_found.Clear();
    cv::Mat gray;
    cv::Point origin;
    if ((*code = CutSearchArea(*this, m_shot, &gray, &origin)) != kToolOk)
        return false;
    // Only classes that are both stored in the model and within "classes" are compared; if none
    // has a sample the tool reports kToolNotLearned.
    const std::size_t classes = std::min(m_model.numbers.size() / kPerClass, std::size_t(ParamInt("classes", 2)));
    bool taught = false;
    for (std::size_t k = 0; k < classes; ++k)
        taught = taught || m_model.numbers[kPerClass * k] > 0;
    if (!taught) {
        *code = kToolNotLearned;
        return false;
    }
    std::vector<double> f;
    std::vector<cv::Point> outline;
    // The class reading is set to -1 first, so a shot with no usable object fails with class -1
    // while the code stays kToolOk.
    m_result.SetInt("class", -1);
    if (!ShapeFeatures(gray, &f, &outline))
        return false;
    // The nearest class is the one whose mean lies closest in plain Euclidean distance over the
    // four features; slots with no samples are skipped.
    int best = -1;
    double bestDistance = 1e18;
    for (std::size_t k = 0; k < classes; ++k) {
        const double* c = &m_model.numbers[kPerClass * k];
        if (c[0] <= 0)
            continue;
        double d = 0.0;
        for (int i = 0; i < kFeatures; ++i)
            d += (f[std::size_t(i)] - c[1 + i]) * (f[std::size_t(i)] - c[1 + i]);
        if ((d = std::sqrt(d)) < bestDistance)
            bestDistance = d, best = int(k);
    }
    // A distance of 0 scores 1, 0.1 scores 1/1.4 ≈ 0.71, and 0.25 scores 0.5.
    const double score = 1.0 / (1.0 + 4.0 * bestDistance);  // features lie in 0..1
    m_result.SetInt("class", best);
    m_result.SetReal("score", score);
    const cv::Moments m = cv::moments(outline);
    // The object's centroid comes from its outline moments, shifted by the cut's origin into image
    // pixels.
    m_found.points = {{origin.x + m.m10 / m.m00, origin.y + m.m01 / m.m00}};
    // Class and score are reported even when the score is below "min_score"; only the pass result
    // depends on it.
    return score >= ParamValue("min_score", 0.6);
}
