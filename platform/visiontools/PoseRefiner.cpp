// Inverse-compositional alignment of the whole taught frame: place and turn refined together.
#include "PoseRefiner.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

constexpr double kSmooth = 1.0;  // Gaussian sigma of the smoothing on both sides
constexpr int kSmoothSize = 7;   // its kernel: three pixels each way
constexpr int kEdge = 3;         // pattern pixels this near the frame's edge see the smoothing's border
constexpr int kMaxRounds = 12;
constexpr double kSettled = 0.003;  // pixels of movement anywhere on the frame
constexpr double kMaxMove = 3.0;     // pixels from the start before a refinement counts as run away
constexpr double kMaxTurn = 3.0;     // degrees, likewise

// Bilinear grey level of `img` (CV_32FC1 or CV_8UC1) at (x, y); false off the image.
template <typename T>
bool SampleAt(const cv::Mat& img, double x, double y, double* value)
{
    // Written as a negated conjunction so that a NaN coordinate also fails the test, while the
    // edge positions cols - 1 and rows - 1 are still accepted.
    if (!(x >= 0.0 && y >= 0.0 && x <= img.cols - 1 && y <= img.rows - 1))
        return false;
    int x0 = int(x), y0 = int(y);
    // Clamping the cell start keeps x0 + 1 on the image: at x = cols - 1, x0 becomes cols - 2 and
    // fx = 1, which returns the last column exactly.
    x0 = std::min(x0, img.cols - 2);
    y0 = std::min(y0, img.rows - 2);
    const double fx = x - x0, fy = y - y0;
    const T* r0 = img.ptr<T>(y0);
    const T* r1 = img.ptr<T>(y0 + 1);
    const double top = r0[x0] + fx * (double(r0[x0 + 1]) - r0[x0]);
    const double bottom = r1[x0] + fx * (double(r1[x0 + 1]) - r1[x0]);
    *value = top + fy * (bottom - top);
    return true;
}

}  // namespace

// Adds one sample's outer product to the upper triangle only; callers copy it to the lower
// triangle once all samples are in.
void PoseRefiner::AddOuter(const Sample& s, cv::Matx33d* h)
{
    (*h)(0, 0) += double(s.sx) * s.sx;
    (*h)(0, 1) += double(s.sx) * s.sy;
    (*h)(0, 2) += double(s.sx) * s.sa;
    (*h)(1, 1) += double(s.sy) * s.sy;
    (*h)(1, 2) += double(s.sy) * s.sa;
    (*h)(2, 2) += double(s.sa) * s.sa;
}

void PoseRefiner::SetPattern(const cv::Mat& pattern)
{
    m_pattern = pattern.clone();
    m_samples.clear();
    m_hessian = cv::Matx33d::zeros();
    // Half the frame's diagonal rounded up, plus one pixel. For example, a 100 by 60 pattern gives
    // ceil(58.3) + 1 = 60. It turns an angle into movement at the frame's rim.
    m_margin = int(std::ceil(std::hypot(pattern.cols, pattern.rows) / 2.0)) + 1;
    // A pattern this small leaves no samples, so Refine then always fails, while m_pattern is kept
    // and Score still works.
    if (pattern.cols <= 2 * kEdge + 2 || pattern.rows <= 2 * kEdge + 2)
        return;
    cv::Mat smooth, gx, gy;
    pattern.convertTo(smooth, CV_32F);
    cv::GaussianBlur(smooth, smooth, cv::Size(kSmoothSize, kSmoothSize), kSmooth, kSmooth, cv::BORDER_REPLICATE);
    // The 1/8 scale makes the 3x3 Sobel give grey-level change per pixel: a ramp of slope 1 comes
    // out as 1.
    cv::Sobel(smooth, gx, CV_32F, 1, 0, 3, 1.0 / 8.0);
    cv::Sobel(smooth, gy, CV_32F, 0, 1, 3, 1.0 / 8.0);
    // Offsets are measured from the exact frame centre, for example 49.5 for 100 columns, so a
    // pose's x and y name the frame's middle.
    const double cu = (pattern.cols - 1) / 2.0, cv_ = (pattern.rows - 1) / 2.0;
    for (int r = kEdge; r < pattern.rows - kEdge; ++r) {
        for (int c = kEdge; c < pattern.cols - kEdge; ++c) {
            const float u = float(c - cu), v = float(r - cv_);
            const float dx = gx.at<float>(r, c), dy = gy.at<float>(r, c);
            // sa is the gradient dotted with (-v, u), the movement of point (u, v) under a small
            // turn about the centre. It is taken on the pattern, so the matrix built here never
            // changes between rounds.
            m_samples.push_back({u, v, smooth.at<float>(r, c), dx, dy, -v * dx + u * dy});
            AddOuter(m_samples.back(), &m_hessian);
        }
    }
    m_hessian(1, 0) = m_hessian(0, 1);
    m_hessian(2, 0) = m_hessian(0, 2);
    m_hessian(2, 1) = m_hessian(1, 2);
}

bool PoseRefiner::Refine(const cv::Mat& search, bool turn, PatternPose* pose) const
{
    if (m_samples.empty() || search.empty() || search.type() != CV_8UC1)
        return false;
    // the turned frame's bounding box, grown by the run-away reach and the smoothing's
    const double a0 = pose->angle * CV_PI / 180.0;
    // Half extents of the turned frame's axis-aligned box; at 90 degrees the width and height
    // swap.
    const double halfW = 0.5 * (m_pattern.cols * std::fabs(std::cos(a0)) + m_pattern.rows * std::fabs(std::sin(a0)));
    const double halfH = 0.5 * (m_pattern.cols * std::fabs(std::sin(a0)) + m_pattern.rows * std::fabs(std::cos(a0)));
    // Room for the largest allowed move, the rim's travel at the largest allowed turn, the blur's
    // three-pixel reach and two more. For example, m_margin 60 gives 3 + 3.14 + 3 + 2 = 11.14
    // pixels.
    const double grow = kMaxMove + m_margin * kMaxTurn * CV_PI / 180.0 + kSmoothSize / 2 + 2;
    const int left = int(std::floor(pose->x - halfW - grow)), top = int(std::floor(pose->y - halfH - grow));
    const int right = int(std::ceil(pose->x + halfW + grow)), bottom = int(std::ceil(pose->y + halfH + grow));
    // Clipped to the search image; samples that fall outside the window are left out of each round
    // rather than read.
    const cv::Rect win = cv::Rect(left, top, right - left + 1, bottom - top + 1) & cv::Rect(0, 0, search.cols, search.rows);
    if (win.width < 2 || win.height < 2)
        return false;
    cv::Mat image;
    search(win).convertTo(image, CV_32F);
    cv::GaussianBlur(image, image, cv::Size(kSmoothSize, kSmoothSize), kSmooth, kSmooth, cv::BORDER_REPLICATE);

    // The pose is tracked in window pixels and radians and is only written back on success, so
    // every failure leaves *pose untouched.
    double cx = pose->x - win.x, cy = pose->y - win.y, angle = pose->angle * CV_PI / 180.0;
    const double startX = cx, startY = cy, startAngle = angle;
    std::vector<double> values(m_samples.size());
    std::vector<char> valid(m_samples.size());
    for (int round = 0; round < kMaxRounds; ++round) {
        const double ca = std::cos(angle), sa = std::sin(angle);
        double n = 0, sumI = 0, sumII = 0, sumT = 0, sumTT = 0;
        for (std::size_t i = 0; i < m_samples.size(); ++i) {
            const Sample& s = m_samples[i];
            valid[i] = SampleAt<float>(image, cx + ca * s.u - sa * s.v, cy + sa * s.u + ca * s.v, &values[i]);
            if (!valid[i])
                continue;
            n += 1;
            sumI += values[i];
            sumII += values[i] * values[i];
            sumT += s.value;
            sumTT += double(s.value) * s.value;
        }
        if (n < 0.5 * double(m_samples.size()))
            return false;
        const double meanI = sumI / n, meanT = sumT / n;
        const double varI = sumII / n - meanI * meanI, varT = sumTT / n - meanT * meanT;
        if (varI <= 1e-9 || varT <= 1e-9)
            return false;
        // Scales the image's spread to the pattern's, and both means are subtracted, so a brighter
        // or higher-contrast shot leaves no residual.
        const double gain = std::sqrt(varT / varI);
        const bool whole = n == double(m_samples.size());
        // With every sample valid the prepared matrix is reused; otherwise it is rebuilt from the
        // valid samples only, so that it matches b.
        cv::Matx33d h = whole ? m_hessian : cv::Matx33d::zeros();
        cv::Vec3d b(0, 0, 0);
        for (std::size_t i = 0; i < m_samples.size(); ++i) {
            if (!valid[i])
                continue;
            const Sample& s = m_samples[i];
            const double e = gain * (values[i] - meanI) - (s.value - meanT);
            b[0] += s.sx * e;
            b[1] += s.sy * e;
            b[2] += s.sa * e;
            if (!whole)
                AddOuter(s, &h);
        }
        if (!whole)
            h(1, 0) = h(0, 1), h(2, 0) = h(0, 2), h(2, 1) = h(1, 2);
        if (!turn) {  // the turn stays where it is
            b[2] = 0.0;
            // Clearing the turn's coupling and setting a unit diagonal keeps the matrix solvable
            // and, with b[2] zero, gives step[2] = 0.
            h(0, 2) = h(1, 2) = h(2, 0) = h(2, 1) = 0.0;
            h(2, 2) = 1.0;
        }
        cv::Vec3d step;
        // Cholesky fails when the matrix is not positive definite, for example a pattern whose
        // gradients all point along one direction.
        if (!cv::solve(h, b, step, cv::DECOMP_CHOLESKY))
            return false;
        // the found warp followed by the inverse of the step
        angle -= step[2];
        const double na = std::cos(angle), nb = std::sin(angle);
        cx -= na * step[0] - nb * step[1];
        cy -= nb * step[0] + na * step[1];
        // Run-away is judged against the starting pose, not the previous round, so slow drift
        // across rounds is caught too.
        if (std::hypot(cx - startX, cy - startY) > kMaxMove || std::fabs(angle - startAngle) * 180.0 / CV_PI > kMaxTurn)
            return false;
        // The turn is checked as rim travel, step[2] times m_margin, so both tests are in pixels.
        // If twelve rounds pass without settling, the last pose is still accepted.
        if (std::hypot(step[0], step[1]) < kSettled && std::fabs(step[2]) * m_margin < kSettled)
            break;
    }
    pose->x = cx + win.x;
    pose->y = cy + win.y;
    pose->angle = angle * 180.0 / CV_PI;
    return true;
}

double PoseRefiner::Score(const cv::Mat& search, const PatternPose& pose) const
{
    if (m_pattern.empty() || search.empty() || search.type() != CV_8UC1)
        return 0.0;
    const double a = pose.angle * CV_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double cu = (m_pattern.cols - 1) / 2.0, cv_ = (m_pattern.rows - 1) / 2.0;
    double n = 0, sumI = 0, sumII = 0, sumT = 0, sumTT = 0, sumIT = 0;
    for (int r = 0; r < m_pattern.rows; ++r) {
        const std::uint8_t* t = m_pattern.ptr<std::uint8_t>(r);
        const double v = r - cv_;
        for (int c = 0; c < m_pattern.cols; ++c) {
            const double u = c - cu;
            double value = 0;
            if (!SampleAt<std::uint8_t>(search, pose.x + ca * u - sa * v, pose.y + sa * u + ca * v, &value))
                continue;
            n += 1;
            sumI += value;
            sumII += value * value;
            sumT += t[c];
            sumTT += double(t[c]) * t[c];
            sumIT += value * t[c];
        }
    }
    if (n < 0.5 * double(m_pattern.total()))
        return 0.0;
    // These are n times each variance, taken from the one-pass sums; the thresholds below scale
    // with n to match.
    const double varT = sumTT - sumT * sumT / n, varI = sumII - sumI * sumI / n;
    if (varT <= 1e-9 * n)
        return 1.0;  // a flat pattern matches everywhere, as matchTemplate has it
    if (varI <= 1e-9 * n)
        return 0.0;
    // Clamped because rounding in the one-pass sums can push the ratio slightly past plus or minus
    // one.
    return std::clamp((sumIT - sumI * sumT / n) / std::sqrt(varT * varI), -1.0, 1.0);
}
