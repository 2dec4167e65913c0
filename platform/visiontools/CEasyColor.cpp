// Colour recognition: the area's mean colour against the taught colours, nearest wins.
#include "CEasyColor.h"

#include "ToolPixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMaxDistance = 441.6729559300637;  // the diagonal of the RGB cube

}  // namespace

CEasyColor::CEasyColor(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("colors", "颜色数量", 1, 16, 1);
    m_params.AddInt("tolerance", "颜色容差", 0, 255, 30);
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
    m_params.AddInt("teach_color", "学习颜色", 1, 16, 1);
    m_result.Declare("color", ZRD_COLOR);
    m_result.Declare("index", ZRD_INT);
    m_result.Declare("score", ZRD_REAL);
}

int CEasyColor::Learn(ZkImage image, const __zk_rect* rect)
{
    AreaPixels area;
    if (CutArea(*this, image ? image : m_shot, true, &area) != kToolOk)
        return 0;
    // With a rect, the mean covers that image rectangle shifted into area pixels (right and bottom
    // inclusive, hence +1) and clipped to the area, without the mask; otherwise it covers the
    // masked area.
    const cv::Scalar mean = rect ? cv::mean(area.pixels(cv::Rect(rect->left - area.origin.x, rect->top - area.origin.y,
                                                                  rect->right - rect->left + 1,
                                                                  rect->bottom - rect->top + 1) &
                                                        cv::Rect(0, 0, area.pixels.cols, area.pixels.rows)))
                                 : cv::mean(area.pixels, area.mask);
    // teach_color is capped by colors: teaching colour 5 while colors is 3 writes slot 2.
    const std::size_t slot = std::size_t(std::min(ParamInt("teach_color", 1), ParamInt("colors", 1)) - 1);
    // Each slot holds three numbers; growing the list marks every new slot as untaught.
    if (m_model.numbers.size() < 3 * (slot + 1))
        m_model.numbers.resize(3 * (slot + 1), -1.0);  // -1: slot not taught
    // OpenCV means come as B, G, R, so they are stored in reverse order as R, G, B.
    m_model.numbers[3 * slot] = mean[2];
    m_model.numbers[3 * slot + 1] = mean[1];
    m_model.numbers[3 * slot + 2] = mean[0];
    m_model.Touch();
    return 1;
}

bool CEasyColor::InspectShot(int* code)
{
    m_found.Clear();
    AreaPixels area;
    if ((*code = CutArea(*this, m_shot, true, &area)) != kToolOk)
        return false;
    // Only the first colors slots take part, even if more were taught.
    const std::size_t taught = std::min(m_model.numbers.size() / 3, std::size_t(ParamInt("colors", 1)));
    bool any = false;
    for (std::size_t i = 0; i < taught; ++i)
        any = any || m_model.numbers[3 * i] >= 0;
    // Fails with kToolNotLearned when none of those slots has been taught.
    if (!any) {
        *code = kToolNotLearned;
        return false;
    }
    const cv::Scalar mean = cv::mean(area.pixels, area.mask);  // B, G, R
    const double r = mean[2], g = mean[1], b = mean[0];
    int best = -1;
    double bestDistance = 1e18;
    for (std::size_t i = 0; i < taught; ++i) {
        const double* t = &m_model.numbers[3 * i];
        // Untaught slots, marked -1, are skipped.
        if (t[0] < 0)
            continue;
        const double d = std::sqrt((r - t[0]) * (r - t[0]) + (g - t[1]) * (g - t[1]) + (b - t[2]) * (b - t[2]));
        if (d < bestDistance)
            bestDistance = d, best = int(i);
    }
    // Example: distance 30 gives 1 - 30/441.67 = 0.932.
    const double score = std::max(0.0, 1.0 - bestDistance / kMaxDistance);
    // color reports the measured mean; index is the nearest taught slot, counted from 0.
    m_result.SetColor("color", int(std::lround(r)), int(std::lround(g)), int(std::lround(b)));
    m_result.SetInt("index", best);
    m_result.SetReal("score", score);
    // Both limits must hold; score 0.7 corresponds to distance of about 132.5, so with the
    // defaults tolerance decides and min_score only matters when tolerance is raised above that.
    return bestDistance <= ParamValue("tolerance", 30) && score >= ParamValue("min_score", 0.7);
}
