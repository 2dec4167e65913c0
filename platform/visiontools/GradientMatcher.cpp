// Gradient-direction scoring with a quarter-size pass and a full-size refinement.
#include "GradientMatcher.h"

#include "ToolPixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Learn keeps every ceil(n / 240)-th edge point. For example, 500 candidates give a stride of 3
// and 167 kept points.
constexpr std::size_t kMaxPoints = 240;
constexpr int kCoarse = 4;  // the quarter-size pass

struct Field {
    cv::Mat nx, ny;  // unit gradient, zero where the edge is weaker than the contrast
};

// The 3×3 Sobel turns a ramp of slope s grey levels per pixel into 8s, so the 1/8 scale makes the
// magnitude grey levels per pixel. Pixels below half the contrast get a magnitude of 1 before the
// division, which avoids dividing by zero. Their directions are then zeroed, so they add nothing
// to any cosine.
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
    // Cleared first, so a failed Learn leaves IsLearned() false.
    m_points.clear();
    m_contrast = contrast;
    if (pattern.empty() || pattern.cols < 8 || pattern.rows < 8)
        return false;
    cv::Mat gx, gy, mag, peaks;
    cv::Sobel(pattern, gx, CV_32F, 1, 0, 3, 1.0 / 8.0);
    cv::Sobel(pattern, gy, CV_32F, 0, 1, 3, 1.0 / 8.0);
    cv::magnitude(gx, gy, mag);
    // dilate with an empty kernel takes the 3×3 maximum. A pixel equal to it is a local maximum,
    // and ties all stay.
    cv::dilate(mag, peaks, cv::Mat());
    const cv::Point2d c((pattern.cols - 1) / 2.0, (pattern.rows - 1) / 2.0);
    std::vector<EdgePoint> all;
    // A two-pixel border is skipped.
    for (int y = 2; y + 2 < pattern.rows; ++y) {
        for (int x = 2; x + 2 < pattern.cols; ++x) {
            const float m = mag.at<float>(y, x);
            if (m < contrast || m < peaks.at<float>(y, x))
                continue;
            all.push_back({cv::Point2d(x, y) - c, cv::Point2d(gx.at<float>(y, x) / m, gy.at<float>(y, x) / m)});
        }
    }
    // Fewer than 8 edge points counts as not learned.
    if (all.size() < 8)
        return false;
    const std::size_t stride = (all.size() + kMaxPoints - 1) / kMaxPoints;
    for (std::size_t i = 0; i < all.size(); i += stride)
        m_points.push_back(all[i]);
    // The largest offset, at least 1, sets the angle steps and the zero padding in Find.
    m_radius = 1.0;
    for (const EdgePoint& p : m_points)
        m_radius = std::max(m_radius, cv::norm(p.offset));
    return true;
}

namespace {

// Edge points turned by an angle and placed on whole pixels at one image scale.
struct PlacedPoints {
    std::vector<cv::Point> at;  // offset from the pattern centre, in pixels of the scale
    std::vector<double> dx, dy;  // unit gradient
};

// Rotates offsets and gradient directions by the same angle. Only the offsets are divided by
// `scale`, because directions are unit vectors.
void Turned(const std::vector<cv::Point2d>& offsets, const std::vector<cv::Point2d>& dirs, double angle, double scale,
            PlacedPoints* out)
{
    const double a = angle * CV_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    out->at.resize(offsets.size());
    out->dx.resize(dirs.size());
    out->dy.resize(dirs.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const double ox = (offsets[i].x * ca - offsets[i].y * sa) / scale;
        const double oy = (offsets[i].x * sa + offsets[i].y * ca) / scale;
        // at a whole-pixel place this rounds as the place plus the offset would, halves upwards
        out->at[i] = {int(std::floor(ox + 0.5)), int(std::floor(oy + 0.5))};
        out->dx[i] = dirs[i].x * ca - dirs[i].y * sa;
        out->dy[i] = dirs[i].x * sa + dirs[i].y * ca;
    }
}

// The mean cosine of the placed points at one whole-pixel place; points off the field count as 0.
double ScoreAt(const Field& field, const PlacedPoints& p, int x, int y)
{
    // Points off the field add nothing but still count in the divisor, so a pattern partly outside
    // the image scores lower.
    double sum = 0.0;
    for (std::size_t i = 0; i < p.at.size(); ++i) {
        const int px = x + p.at[i].x, py = y + p.at[i].y;
        if (px < 0 || py < 0 || px >= field.nx.cols || py >= field.nx.rows)
            continue;
        sum += p.dx[i] * field.nx.at<float>(py, px) + p.dy[i] * field.ny.at<float>(py, px);
    }
    return p.at.empty() ? 0.0 : sum / double(p.at.size());
}

// The placed points' score at every place of `field` into `scores` (its size). The field is
// read through a zero border `pad` pixels wide, so each point adds along whole rows of places
// without bounds checks, which the compiler turns into vector code.
void ScoreEverywhere(const Field& field, const cv::Mat& paddedNx, const cv::Mat& paddedNy, int pad,
                     const PlacedPoints& p, cv::Mat* scores)
{
    // `pad` must cover the largest rounded offset. Otherwise the row pointers below read outside
    // the padded matrices; Find passes ceil(radius / 4) + 1.
    scores->create(field.nx.size(), CV_32FC1);
    const int cols = field.nx.cols;
    const float norm = p.at.empty() ? 0.0f : 1.0f / float(p.at.size());
    for (int y = 0; y < field.nx.rows; ++y) {
        float* out = scores->ptr<float>(y);
        std::fill(out, out + cols, 0.0f);
        for (std::size_t i = 0; i < p.at.size(); ++i) {
            // For place x this reads padded column x + pad + offset, which lies in [0, cols +
            // 2·pad) when |offset| ≤ pad.
            const float* nx = paddedNx.ptr<float>(y + pad + p.at[i].y) + pad + p.at[i].x;
            const float* ny = paddedNy.ptr<float>(y + pad + p.at[i].y) + pad + p.at[i].x;
            const float dx = float(p.dx[i]), dy = float(p.dy[i]);
            for (int x = 0; x < cols; ++x)
                out[x] += dx * nx[x] + dy * ny[x];
        }
        for (int x = 0; x < cols; ++x)
            out[x] *= norm;
    }
}

}  // namespace

GradientHit GradientMatcher::Find(const cv::Mat& search, double angleRange) const
{
    // −2 is below any mean cosine, which is at least −1, so it marks "nothing found". It is also
    // returned when no candidate passes 0.3.
    GradientHit best{0, 0, 0, -2.0};
    if (m_points.empty() || search.cols < 16 || search.rows < 16)
        return best;
    std::vector<cv::Point2d> offsets, dirs, coarseOffsets, coarseDirs;
    for (const EdgePoint& p : m_points)
        offsets.push_back(p.offset), dirs.push_back(p.dir);
    // About 64 points are used at quarter size: 240 points give a stride of 3 and so 80 points;
    // 100 points give a stride of 1.
    const std::size_t coarseStride = std::max<std::size_t>(1, m_points.size() / 64);  // the quarter-size pass needs fewer
    for (std::size_t i = 0; i < m_points.size(); i += coarseStride)
        coarseOffsets.push_back(m_points[i].offset), coarseDirs.push_back(m_points[i].dir);

    // quarter size: every place and angle step
    cv::Mat small;
    cv::resize(search, small, cv::Size(), 1.0 / kCoarse, 1.0 / kCoarse, cv::INTER_AREA);
    // Directions halves the threshold again, so weak edges on the quarter-size image are those
    // under m_contrast / 4.
    const Field coarse = Directions(small, m_contrast / 2.0);
    const int pad = int(std::ceil(m_radius / kCoarse)) + 1;
    cv::Mat paddedNx, paddedNy;
    cv::copyMakeBorder(coarse.nx, paddedNx, pad, pad, pad, pad, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    cv::copyMakeBorder(coarse.ny, paddedNy, pad, pad, pad, pad, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    // This is the turn that moves the outermost point by kCoarse full pixels, capped at 10°. A
    // radius of 40 gives 4/40 rad ≈ 5.73°; a radius of 20 would give 11.46°, so 10° is used.
    const double coarseStep = std::min(10.0, (180.0 / CV_PI) * kCoarse / m_radius);
    // With a 30° range and 5.73° steps, k runs from −6 to 6. The ends, ±34.4°, are clamped to
    // ±30°. A range of 0 or less searches angle 0 only.
    const int steps = angleRange > 0 ? int(std::ceil(angleRange / coarseStep)) : 0;
    PlacedPoints placed;
    struct Cand { double x, y, angle, score; };
    constexpr std::size_t kKept = 6;
    std::vector<Cand> cands;  // the best places over 0.3, best first
    cv::Mat scores;
    for (int k = -steps; k <= steps; ++k) {
        const double angle = steps ? std::clamp(k * coarseStep, -angleRange, angleRange) : 0.0;
        Turned(coarseOffsets, coarseDirs, angle, double(kCoarse), &placed);
        ScoreEverywhere(coarse, paddedNx, paddedNy, pad, placed, &scores);
        for (int y = 0; y < small.rows; ++y) {
            const float* row = scores.ptr<float>(y);
            for (int x = 0; x < small.cols; ++x) {
                const double s = row[x];
                // Candidates are kept sorted best first, at most six, all above 0.3. Neighbouring
                // places of one peak can take several slots.
                if (s <= 0.3 || (cands.size() == kKept && s <= cands.back().score))
                    continue;
                const Cand c{double(x), double(y), angle, s};
                cands.insert(std::upper_bound(cands.begin(), cands.end(), c,
                                              [](const Cand& a, const Cand& b) { return a.score > b.score; }),
                             c);
                if (cands.size() > kKept)
                    cands.pop_back();
            }
        }
    }

    // full size around each candidate
    const Field fine = Directions(search, m_contrast);
    // This is the turn that moves the outermost point by one full pixel: a radius of 40 gives ≈
    // 1.43°. Unless coarseStep was capped, angleSteps = ceil(coarseStep / fineStep) = 4, which
    // spans one coarse step on each side.
    const double fineStep = (180.0 / CV_PI) / m_radius;
    for (const Cand& c : cands) {
        // Coarse pixel x averages full pixels 4x to 4x + 3, whose centre is 4x + 1.5.
        GradientHit h{c.x * kCoarse + (kCoarse - 1) / 2.0, c.y * kCoarse + (kCoarse - 1) / 2.0, c.angle, -2.0};
        // ±5 pixels covers the whole 4-pixel coarse cell plus one pixel of slack.
        const int reach = kCoarse + 1;
        const int angleSteps = angleRange > 0 ? int(std::ceil(coarseStep / fineStep)) : 0;
        GradientHit local = h;
        for (int k = -angleSteps; k <= angleSteps; ++k) {
            // std::max keeps the clamp bounds ordered for a non-positive range, which pins the
            // angle to 0.
            const double angle = std::clamp(c.angle + k * fineStep, -std::max(angleRange, 0.0), std::max(angleRange, 0.0));
            Turned(offsets, dirs, angle, 1.0, &placed);
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int x = int(std::round(h.x)) + dx, y = int(std::round(h.y)) + dy;
                    const double s = ScoreAt(fine, placed, x, y);
                    if (s > local.score)
                        local = {double(x), double(y), angle, s};
                }
        }
        if (local.score > best.score)
            best = local;
    }
    // No candidate above 0.3 survived, so the sentinel is returned unrefined.
    if (best.score <= -2.0)
        return best;
    // parabolas through the neighbours in x, y and angle
    const int bx = int(best.x), by = int(best.y);
    Turned(offsets, dirs, best.angle, 1.0, &placed);
    const double sx = ParabolaOffset(ScoreAt(fine, placed, bx - 1, by), best.score, ScoreAt(fine, placed, bx + 1, by));
    const double sy = ParabolaOffset(ScoreAt(fine, placed, bx, by - 1), best.score, ScoreAt(fine, placed, bx, by + 1));
    double sa = 0.0;
    if (angleRange > 0) {
        Turned(offsets, dirs, best.angle - fineStep, 1.0, &placed);
        const double l = ScoreAt(fine, placed, bx, by);
        Turned(offsets, dirs, best.angle + fineStep, 1.0, &placed);
        const double r = ScoreAt(fine, placed, bx, by);
        // The angle neighbours are one fineStep away, so the parabola's offset, in steps, is
        // scaled to degrees.
        sa = ParabolaOffset(l, best.score, r) * fineStep;
    }
    best.x += sx;
    best.y += sy;
    best.angle += sa;
    return best;
}
