// Gradient-direction scoring with a quarter-size pass and a full-size refinement.
#include "GradientMatcher.h"

#include "ToolPixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kMaxPoints = 240;
constexpr int kCoarse = 4;  // the quarter-size pass

struct Field {
    cv::Mat nx, ny;  // unit gradient, zero where the edge is weaker than the contrast
};

Field Directions(const cv::Mat& gray, double contrast)
{
    cv::Mat gx, gy, mag;
    cv::Sobel(gray, gx, CV_32F, 1, 0, 3, 1.0 / 8.0);
    cv::Sobel(gray, gy, CV_32F, 0, 1, 3, 1.0 / 8.0);
    cv::magnitude(gx, gy, mag);
    cv::Mat weak = mag < contrast / 2.0;
    mag.setTo(1.0f, weak);
    Field f;
    cv::divide(gx, mag, f.nx);
    cv::divide(gy, mag, f.ny);
    f.nx.setTo(0.0f, weak);
    f.ny.setTo(0.0f, weak);
    return f;
}

}  // namespace

bool GradientMatcher::Learn(const cv::Mat& pattern, double contrast)
{
    m_points.clear();
    m_contrast = contrast;
    if (pattern.empty() || pattern.cols < 8 || pattern.rows < 8)
        return false;
    cv::Mat gx, gy, mag, peaks;
    cv::Sobel(pattern, gx, CV_32F, 1, 0, 3, 1.0 / 8.0);
    cv::Sobel(pattern, gy, CV_32F, 0, 1, 3, 1.0 / 8.0);
    cv::magnitude(gx, gy, mag);
    cv::dilate(mag, peaks, cv::Mat());
    const cv::Point2d c((pattern.cols - 1) / 2.0, (pattern.rows - 1) / 2.0);
    std::vector<EdgePoint> all;
    for (int y = 2; y + 2 < pattern.rows; ++y) {
        for (int x = 2; x + 2 < pattern.cols; ++x) {
            const float m = mag.at<float>(y, x);
            if (m < contrast || m < peaks.at<float>(y, x))
                continue;
            all.push_back({cv::Point2d(x, y) - c, cv::Point2d(gx.at<float>(y, x) / m, gy.at<float>(y, x) / m)});
        }
    }
    if (all.size() < 8)
        return false;
    const std::size_t stride = (all.size() + kMaxPoints - 1) / kMaxPoints;
    for (std::size_t i = 0; i < all.size(); i += stride)
        m_points.push_back(all[i]);
    m_radius = 1.0;
    for (const EdgePoint& p : m_points)
        m_radius = std::max(m_radius, cv::norm(p.offset));
    return true;
}

namespace {

struct Scorer {
    const Field& field;
    double scale;

    double At(const std::vector<cv::Point2d>& offsets, const std::vector<cv::Point2d>& dirs, double x, double y) const
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            const int px = int(std::lround(x + offsets[i].x / scale)), py = int(std::lround(y + offsets[i].y / scale));
            if (px < 0 || py < 0 || px >= field.nx.cols || py >= field.nx.rows)
                continue;
            sum += dirs[i].x * field.nx.at<float>(py, px) + dirs[i].y * field.ny.at<float>(py, px);
        }
        return offsets.empty() ? 0.0 : sum / double(offsets.size());
    }
};

void Turned(const std::vector<cv::Point2d>& offsets, const std::vector<cv::Point2d>& dirs, double angle,
            std::vector<cv::Point2d>* o, std::vector<cv::Point2d>* d)
{
    const double a = angle * CV_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    o->resize(offsets.size());
    d->resize(dirs.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        (*o)[i] = {offsets[i].x * ca - offsets[i].y * sa, offsets[i].x * sa + offsets[i].y * ca};
        (*d)[i] = {dirs[i].x * ca - dirs[i].y * sa, dirs[i].x * sa + dirs[i].y * ca};
    }
}

}  // namespace

GradientHit GradientMatcher::Find(const cv::Mat& search, double angleRange) const
{
    GradientHit best{0, 0, 0, -2.0};
    if (m_points.empty() || search.cols < 16 || search.rows < 16)
        return best;
    std::vector<cv::Point2d> offsets, dirs, coarseOffsets, coarseDirs;
    for (const EdgePoint& p : m_points)
        offsets.push_back(p.offset), dirs.push_back(p.dir);
    const std::size_t coarseStride = std::max<std::size_t>(1, m_points.size() / 64);  // the quarter-size pass needs fewer
    for (std::size_t i = 0; i < m_points.size(); i += coarseStride)
        coarseOffsets.push_back(m_points[i].offset), coarseDirs.push_back(m_points[i].dir);

    // quarter size: every place and angle step
    cv::Mat small;
    cv::resize(search, small, cv::Size(), 1.0 / kCoarse, 1.0 / kCoarse, cv::INTER_AREA);
    const Field coarse = Directions(small, m_contrast / 2.0);
    const Scorer coarseScore{coarse, double(kCoarse)};
    const double coarseStep = std::min(10.0, (180.0 / CV_PI) * kCoarse / m_radius);
    const int steps = angleRange > 0 ? int(std::ceil(angleRange / coarseStep)) : 0;
    std::vector<cv::Point2d> o, d;
    struct Cand { double x, y, angle, score; };
    std::vector<Cand> cands;
    for (int k = -steps; k <= steps; ++k) {
        const double angle = steps ? std::clamp(k * coarseStep, -angleRange, angleRange) : 0.0;
        Turned(coarseOffsets, coarseDirs, angle, &o, &d);
        for (int y = 0; y < small.rows; ++y)
            for (int x = 0; x < small.cols; ++x) {
                const double s = coarseScore.At(o, d, x, y);
                if (s > 0.3)
                    cands.push_back({double(x), double(y), angle, s});
            }
    }
    std::sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) { return a.score > b.score; });
    if (cands.size() > 6)
        cands.resize(6);

    // full size around each candidate
    const Field fine = Directions(search, m_contrast);
    const Scorer fineScore{fine, 1.0};
    const double fineStep = (180.0 / CV_PI) / m_radius;
    for (const Cand& c : cands) {
        GradientHit h{c.x * kCoarse + (kCoarse - 1) / 2.0, c.y * kCoarse + (kCoarse - 1) / 2.0, c.angle, -2.0};
        const int reach = kCoarse + 1;
        const int angleSteps = angleRange > 0 ? int(std::ceil(coarseStep / fineStep)) : 0;
        GradientHit local = h;
        for (int k = -angleSteps; k <= angleSteps; ++k) {
            const double angle = std::clamp(c.angle + k * fineStep, -std::max(angleRange, 0.0), std::max(angleRange, 0.0));
            Turned(offsets, dirs, angle, &o, &d);
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const double x = std::round(h.x) + dx, y = std::round(h.y) + dy;
                    const double s = fineScore.At(o, d, x, y);
                    if (s > local.score)
                        local = {x, y, angle, s};
                }
        }
        if (local.score > best.score)
            best = local;
    }
    if (best.score <= -2.0)
        return best;
    // parabolas through the neighbours in x, y and angle
    Turned(offsets, dirs, best.angle, &o, &d);
    const double sx = ParabolaOffset(fineScore.At(o, d, best.x - 1, best.y), best.score, fineScore.At(o, d, best.x + 1, best.y));
    const double sy = ParabolaOffset(fineScore.At(o, d, best.x, best.y - 1), best.score, fineScore.At(o, d, best.x, best.y + 1));
    double sa = 0.0;
    if (angleRange > 0) {
        Turned(offsets, dirs, best.angle - fineStep, &o, &d);
        const double l = fineScore.At(o, d, best.x, best.y);
        Turned(offsets, dirs, best.angle + fineStep, &o, &d);
        const double r = fineScore.At(o, d, best.x, best.y);
        sa = ParabolaOffset(l, best.score, r) * fineStep;
    }
    best.x += sx;
    best.y += sy;
    best.angle += sa;
    return best;
}
