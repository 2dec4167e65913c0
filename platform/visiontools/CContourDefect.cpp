// Contour defects: the object's outline against the taught good outline, placed by centroid and axis.
#include "CContourDefect.h"

#include "ToolPixels.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

constexpr std::size_t kHeader = 3;        // model numbers: centroid x, y, axis angle, then x, y pairs
constexpr std::size_t kMaxPoints = 20000;

struct ObjectOutline {
    std::vector<cv::Point> points;  // image pixels
    cv::Point2d centroid;
    double axis = 0.0;              // degrees
};

// The largest object's outline; the object is whichever side of the threshold the border is not.
bool FindOutline(const AreaPixels& area, double threshold, ObjectOutline* out)
{
    cv::Mat objects;
    // Threshold minus 0.5 with THRESH_BINARY keeps grey levels at or above the setting: with 128,
    // level 128 becomes object and 127 does not.
    cv::threshold(area.pixels, objects, threshold - 0.5, 255, cv::THRESH_BINARY);
    ObjectsAgainstBorder(&objects);
    objects &= area.mask;
    std::vector<std::vector<cv::Point>> contours;
    // The area's origin offset puts the contour points in image pixels, not area pixels.
    cv::findContours(objects, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE, area.origin);
    std::size_t best = contours.size();
    double bestArea = 0.0;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const double a = cv::contourArea(contours[i]);
        if (a > bestArea)
            bestArea = a, best = i;
    }
    // Fails with no object, with fewer than 8 outline points, or with more than kMaxPoints; the
    // 8-point floor matches the kHeader + 16 check in InspectShot.
    if (best == contours.size() || contours[best].size() < 8 || contours[best].size() > kMaxPoints)
        return false;
    const cv::Moments m = cv::moments(contours[best]);
    out->points = contours[best];
    out->centroid = {m.m10 / m.m00, m.m01 / m.m00};
    // Principal axis from the second central moments, between -90 and 90 degrees; an axis has no
    // head or tail, so angles 180 apart are the same axis.
    out->axis = 0.5 * std::atan2(2.0 * m.mu11, m.mu20 - m.mu02) * 180.0 / CV_PI;
    return true;
}

}  // namespace

CContourDefect::CContourDefect(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "二值化阈值", 0, 255, 128);
    m_params.AddReal("max_defect", "最大缺陷", 0.0, 10000.0, 3.0);
    m_result.Declare("defect", ZRD_REAL);
    m_result.Declare("count", ZRD_INT);
    m_result.Declare("position", ZRD_POINT);
}

int CContourDefect::Learn(ZkImage image, const __zk_rect* /*rect*/)
{
    AreaPixels area;
    ObjectOutline outline;
    if (CutArea(*this, image ? image : m_shot, false, &area) != kToolOk ||
        !FindOutline(area, ParamValue("threshold", 128), &outline))
        return 0;
    m_model.images.clear();
    // Model layout: centroid x, y and axis, then each outline point as an x, y offset from the
    // centroid, so the outline can be laid on any later centroid.
    m_model.numbers = {outline.centroid.x, outline.centroid.y, outline.axis};
    for (const cv::Point& p : outline.points)
        m_model.numbers.insert(m_model.numbers.end(), {p.x - outline.centroid.x, p.y - outline.centroid.y});
    m_model.Touch();
    return 1;
}

bool CContourDefect::InspectShot(int* code)
{
    m_found.Clear();
    AreaPixels area;
    if ((*code = CutArea(*this, m_shot, false, &area)) != kToolOk)
        return false;
    // Fewer than kHeader + 16 numbers means no outline of at least 8 points has been taught.
    if (m_model.numbers.size() < kHeader + 16) {
        *code = kToolNotLearned;
        return false;
    }
    ObjectOutline now;
    if (!FindOutline(area, ParamValue("threshold", 128), &now))
        return false;
    // the taught outline turned by the change of axis (modulo 180) and laid on the new centroid
    double turn = now.axis - m_model.numbers[2];
    while (turn > 90.0) turn -= 180.0;
    while (turn <= -90.0) turn += 180.0;
    // The turn is brought into (-90, 90] because axes repeat every 180 degrees: a taught axis of
    // -80 and a new one of 85 give 165, which becomes -15.
    const double a = turn * CV_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    // The frame reaches 16 pixels past the area on each side, so a placed taught outline that
    // sticks out a little is still drawn.
    const cv::Rect frame(area.origin.x - 16, area.origin.y - 16, area.pixels.cols + 32, area.pixels.rows + 32);
    // White image with the taught outline drawn in black: distanceTransform then gives each
    // pixel's distance to the nearest taught outline pixel.
    cv::Mat taught(frame.size(), CV_8UC1, cv::Scalar(255));
    std::vector<cv::Point> placed;
    for (std::size_t i = kHeader; i + 1 < m_model.numbers.size(); i += 2) {
        const double x = m_model.numbers[i], y = m_model.numbers[i + 1];
        placed.emplace_back(int(std::lround(now.centroid.x + x * ca - y * sa)) - frame.x,
                            int(std::lround(now.centroid.y + x * sa + y * ca)) - frame.y);
    }
    cv::polylines(taught, std::vector<std::vector<cv::Point>>{placed}, true, cv::Scalar(0), 1, cv::LINE_8);
    cv::Mat distance;
    cv::distanceTransform(taught, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    const double limit = ParamValue("max_defect", 3.0);
    double worst = 0.0;
    cv::Point worstAt;
    int runs = 0;
    bool inRun = false;
    for (const cv::Point& p : now.points) {
        const cv::Point q = p - frame.tl();
        // A current point outside the frame counts as 1e6 pixels off, beyond any max_defect the
        // setting allows (at most 10000).
        const double d = cv::Rect(0, 0, distance.cols, distance.rows).contains(q) ? distance.at<float>(q) : 1e6;
        if (d > worst)
            worst = d, worstAt = p;
        const bool bad = d > limit;
        // runs counts the starts of stretches of consecutive points that lie farther than
        // max_defect.
        runs += bad && !inRun ? 1 : 0;
        inRun = bad;
    }
    // When the outline both ends and starts out of limit, the last and first stretches are one
    // defect; with a single run there is nothing to merge.
    if (inRun && runs > 1) {
        const cv::Point q = now.points.front() - frame.tl();
        if (distance.at<float>(q) > limit)
            --runs;  // the run wraps round the start of the outline
    }
    // defect is the largest distance of any point; position stays at image (0, 0) when every point
    // lies on the taught outline.
    m_result.SetReal("defect", worst);
    m_result.SetInt("count", runs);
    m_result.SetPoints("position", {double(worstAt.x), double(worstAt.y)});
    if (runs > 0)
        m_found.points.push_back({double(worstAt.x), double(worstAt.y)});
    // Passes when no point is farther than max_defect, which is also exactly when count is zero.
    return worst <= limit;
}
