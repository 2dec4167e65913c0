// Pyramid correlation search: coarse angles and places, refinement level by level, parabolic peaks.
#include "CorrelationMatcher.h"

#include "ToolPixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kMinSide = 10;   // coarsest pattern support in pixels
constexpr int kMaxLevels = 5;
// direct sums stay exact in 32 bits up to 255 * 255 * 32768, and beat the Fourier route up to
// about this many multiply-adds
constexpr std::size_t kMaxDirectPattern = 32768;
constexpr double kMaxDirectWork = 8e6;

struct Level {
    cv::Mat search;
    cv::Mat pattern;
};

// The centre crop of `pattern` turned by `angle` (our sense), `side` pixels square.
cv::Mat TurnedCrop(const cv::Mat& pattern, double angle, int side)
{
    const cv::Point2f c((pattern.cols - 1) / 2.0f, (pattern.rows - 1) / 2.0f);
    // getRotationMatrix2D turns counter-clockwise on screen for positive angles; ours go from +x towards +y
    cv::Mat m = cv::getRotationMatrix2D(c, -angle, 1.0);
    m.at<double>(0, 2) += (side - 1) / 2.0 - c.x;
    m.at<double>(1, 2) += (side - 1) / 2.0 - c.y;
    cv::Mat out;
    cv::warpAffine(pattern, out, m, cv::Size(side, side), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

}  // namespace

namespace {

// Exact integer cross sums of the pattern at every place of the grid, into `cross` (rows x cols).
// A wide grid accumulates each pattern pixel over a whole row of places (vectorises along x); a
// narrow one takes one dot product per place (vectorises along the pattern's rows).
void CrossSums(const cv::Mat& window, const cv::Mat& pattern, int rows, int cols, std::vector<std::int32_t>* cross)
{
    const int w = pattern.cols, h = pattern.rows;
    cross->assign(std::size_t(rows) * std::size_t(cols), 0);
    for (int y = 0; y < rows; ++y) {
        std::int32_t* out = cross->data() + std::size_t(y) * std::size_t(cols);
        for (int r = 0; r < h; ++r) {
            const std::uint8_t* a = window.ptr<std::uint8_t>(y + r);
            const std::uint8_t* b = pattern.ptr<std::uint8_t>(r);
            if (cols >= 16) {
                for (int c = 0; c < w; ++c) {
                    const std::int32_t weight = b[c];
                    const std::uint8_t* src = a + c;
                    for (int x = 0; x < cols; ++x)
                        out[x] += weight * src[x];
                }
                continue;
            }
            for (int x = 0; x < cols; ++x) {
                std::int32_t sum = 0;
                for (int c = 0; c < w; ++c)
                    sum += a[x + c] * b[c];
                out[x] += sum;
            }
        }
    }
}

}  // namespace

void CorrelateNear(const cv::Mat& window, const cv::Mat& pattern, cv::Mat* result)
{
    const int cols = window.cols - pattern.cols + 1, rows = window.rows - pattern.rows + 1;
    const double work = double(pattern.total()) * cols * rows;
    if (window.type() != CV_8UC1 || pattern.type() != CV_8UC1 || cols < 1 || rows < 1 ||
        pattern.total() > kMaxDirectPattern || work > kMaxDirectWork) {
        cv::matchTemplate(window, pattern, *result, cv::TM_CCOEFF_NORMED);
        return;
    }
    result->create(rows, cols, CV_32FC1);
    cv::Scalar mean, deviation;
    cv::meanStdDev(pattern, mean, deviation);
    const double n = double(pattern.total());
    if (deviation[0] * deviation[0] < DBL_EPSILON) {
        result->setTo(1.0f);  // a flat pattern matches everywhere, as matchTemplate has it
        return;
    }
    const double patternNorm = deviation[0] * std::sqrt(n);
    cv::Mat sum, squares;
    cv::integral(window, sum, squares, CV_64F, CV_64F);
    std::vector<std::int32_t> cross;
    CrossSums(window, pattern, rows, cols, &cross);
    const int w = pattern.cols, h = pattern.rows;
    for (int y = 0; y < rows; ++y) {
        const double* s0 = sum.ptr<double>(y);
        const double* s1 = sum.ptr<double>(y + h);
        const double* q0 = squares.ptr<double>(y);
        const double* q1 = squares.ptr<double>(y + h);
        float* out = result->ptr<float>(y);
        for (int x = 0; x < cols; ++x) {
            const double windowSum = s1[x + w] - s0[x + w] - s1[x] + s0[x];
            const double windowSquares = q1[x + w] - q0[x + w] - q1[x] + q0[x];
            double score = double(cross[std::size_t(y) * std::size_t(cols) + std::size_t(x)]) - windowSum * mean[0];
            const double t = std::sqrt(std::max(windowSquares - windowSum * windowSum / n, 0.0)) * patternNorm;
            if (std::fabs(score) < t)
                score /= t;
            else if (std::fabs(score) < t * 1.125)
                score = score > 0 ? 1.0 : -1.0;
            else
                score = 0.0;  // a flat window: no correlation
            out[x] = float(score);
        }
    }
}

namespace {

struct Candidate {
    cv::Point2d pos;  // crop centre at the current level, in level pixels
    double angle;
    double score;
};

// Scores the crop at `angle` around `centre` (level pixels) within +-`reach`; best integer place.
Candidate Probe(const cv::Mat& search, const cv::Mat& pattern, int side, double angle, cv::Point2d centre, int reach,
                cv::Mat* scores = nullptr, cv::Point* best = nullptr)
{
    const double half = (side - 1) / 2.0;
    const int x0 = std::max(0, int(std::floor(centre.x - half)) - reach);
    const int y0 = std::max(0, int(std::floor(centre.y - half)) - reach);
    const int x1 = std::min(search.cols - side, int(std::ceil(centre.x - half)) + reach);
    const int y1 = std::min(search.rows - side, int(std::ceil(centre.y - half)) + reach);
    if (x1 < x0 || y1 < y0)
        return {centre, angle, -2.0};
    const cv::Mat window = search(cv::Rect(x0, y0, x1 - x0 + side, y1 - y0 + side));
    cv::Mat result;
    CorrelateNear(window, TurnedCrop(pattern, angle, side), &result);
    double maxVal = 0;
    cv::Point maxLoc;
    cv::minMaxLoc(result, nullptr, &maxVal, nullptr, &maxLoc);
    if (scores)
        *scores = result;
    if (best)
        *best = maxLoc;
    return {{x0 + maxLoc.x + half, y0 + maxLoc.y + half}, angle, maxVal};
}

}  // namespace

void CorrelationMatcher::SetPattern(const cv::Mat& pattern)
{
    m_pattern = pattern.clone();
    m_refiner.SetPattern(m_pattern);
}

double CorrelationMatcher::BestScore(const cv::Mat& search) const
{
    if (m_pattern.empty() || search.cols < m_pattern.cols || search.rows < m_pattern.rows)
        return 0.0;
    cv::Mat result;
    cv::matchTemplate(search, m_pattern, result, cv::TM_CCOEFF_NORMED);
    double maxVal = 0;
    cv::minMaxLoc(result, nullptr, &maxVal);
    return std::isfinite(maxVal) ? maxVal : 0.0;
}

std::vector<CorrelationHit> CorrelationMatcher::Find(const cv::Mat& search, double angleRange, double minScore,
                                                     int maxHits, bool subpixel) const
{
    std::vector<CorrelationHit> hits;
    if (m_pattern.empty() || search.empty() || maxHits < 1)
        return hits;
    const bool any = angleRange >= 180.0;
    const double range = any ? 180.0 : std::max(angleRange, 0.0);
    const double turn = std::min(range, 45.0) * CV_PI / 180.0;
    const int side0 = std::max(1, int(std::floor(std::min(m_pattern.cols, m_pattern.rows) /
                                                 (std::cos(turn) + std::sin(turn)))));
    if (side0 < 8 || search.cols < side0 || search.rows < side0)
        return hits;

    // pyramid: stop while the crop stays at least kMinSide pixels
    std::vector<Level> levels(1);
    levels[0] = {search, m_pattern};
    int side = side0;
    while (int(levels.size()) < kMaxLevels && side / 2 >= kMinSide && levels.back().search.cols / 2 >= side / 2 + 4 &&
           levels.back().search.rows / 2 >= side / 2 + 4) {
        Level next;
        cv::pyrDown(levels.back().search, next.search);
        cv::pyrDown(levels.back().pattern, next.pattern);
        levels.push_back(next);
        side /= 2;
    }
    const int top = int(levels.size()) - 1;
    const auto sideAt = [&](int l) { return std::max(1, int(std::floor(side0 / double(1 << l)))); };
    const auto stepAt = [&](int l) { return (180.0 / CV_PI) * 1.0 / sideAt(l); };

    // coarsest level: every angle step, every place
    std::vector<Candidate> cands;
    const double topStep = stepAt(top);
    const int nSteps = range > 0 ? int(std::ceil(range / topStep)) : 0;
    const double coarseMin = std::max(0.0, minScore - 0.3);
    const int topSide = sideAt(top);
    for (int k = -nSteps; k <= nSteps; ++k) {
        if (any && k == nSteps && k != 0)
            continue;  // -180 and +180 are the same turn
        const double angle = range > 0 ? std::clamp(k * topStep, -range, range) : 0.0;
        cv::Mat result;
        CorrelateNear(levels[top].search, TurnedCrop(levels[top].pattern, angle, topSide), &result);
        cv::Mat peaks;
        cv::dilate(result, peaks, cv::Mat());
        for (int y = 0; y < result.rows; ++y) {
            const float* r = result.ptr<float>(y);
            const float* p = peaks.ptr<float>(y);
            for (int x = 0; x < result.cols; ++x) {
                if (r[x] >= coarseMin && r[x] >= p[x])
                    cands.push_back({{x + (topSide - 1) / 2.0, y + (topSide - 1) / 2.0}, angle, r[x]});
            }
        }
    }
    std::sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    std::vector<Candidate> kept;
    const std::size_t keep = std::size_t(std::max(3, 2 * maxHits + 1));
    for (const Candidate& c : cands) {
        bool near = false;
        for (const Candidate& k : kept)
            near = near || cv::norm(k.pos - c.pos) < topSide / 2.0;
        if (!near)
            kept.push_back(c);
        if (kept.size() >= keep)
            break;
    }

    // follow the candidates down, halving the angle step; weak ones are dropped on the way
    for (int l = top; l >= 0; --l) {
        for (Candidate& c : kept) {
            if (l != top)
                c.pos = c.pos * 2.0;  // pyrDown centres level pixel i on finer pixel 2i
            const double step = stepAt(l);
            Candidate best{c.pos, c.angle, -2.0};
            // the finest level scans at its own step over one step of the level above, which may
            // have settled a step off; the refinement at the end takes it from there
            const int span = l == 0 && top > 0 ? int(std::ceil(stepAt(1) / step)) : 2;
            const double spacing = l == 0 && top > 0 ? step : step / 2.0;
            for (int d = -span; d <= span; ++d) {
                if (range == 0 && d != 0)
                    continue;
                double a = c.angle + d * spacing;
                if (!any)
                    a = std::clamp(a, -range, range);
                const Candidate p = Probe(levels[l].search, levels[l].pattern, sideAt(l), a, c.pos, l == top ? 1 : 2);
                if (p.score > best.score)
                    best = p;
            }
            c = best;
        }
        std::sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
        const double floor = kept.empty() ? 0.0 : kept.front().score - 0.15;
        while (kept.size() > std::size_t(maxHits) && kept.back().score < floor)
            kept.pop_back();
    }

    // the whole frame at each find: turned, place and turn refined together and scored where they
    // settle; unturned, the parabolas through its scores at the neighbouring places
    for (Candidate& c : kept) {
        PatternPose pose{c.pos.x, c.pos.y, c.angle};
        double score = 0.0;
        if (range > 0) {
            if (subpixel && m_refiner.Refine(search, true, &pose) && !any)
                pose.angle = std::clamp(pose.angle, -range, range);
            score = m_refiner.Score(search, pose);
        } else {
            const cv::Point2d centre((m_pattern.cols - 1) / 2.0, (m_pattern.rows - 1) / 2.0);
            const cv::Rect around(int(std::lround(c.pos.x - centre.x)) - 1, int(std::lround(c.pos.y - centre.y)) - 1,
                                  m_pattern.cols + 2, m_pattern.rows + 2);
            const cv::Rect inside = around & cv::Rect(0, 0, search.cols, search.rows);
            if (inside.width < m_pattern.cols || inside.height < m_pattern.rows)
                continue;
            cv::Mat scores;
            CorrelateNear(search(inside), m_pattern, &scores);
            cv::Point at;
            cv::minMaxLoc(scores, nullptr, &score, nullptr, &at);
            double ox = 0, oy = 0;
            if (subpixel && at.x > 0 && at.x + 1 < scores.cols)
                ox = ParabolaOffset(scores.at<float>(at.y, at.x - 1), score, scores.at<float>(at.y, at.x + 1));
            if (subpixel && at.y > 0 && at.y + 1 < scores.rows)
                oy = ParabolaOffset(scores.at<float>(at.y - 1, at.x), score, scores.at<float>(at.y + 1, at.x));
            pose = {inside.x + at.x + ox + centre.x, inside.y + at.y + oy + centre.y, 0.0};
        }
        CorrelationHit hit{pose.x, pose.y, pose.angle, score};
        if (hit.score < minScore)
            continue;
        if (any) {
            while (hit.angle > 180.0) hit.angle -= 360.0;
            while (hit.angle <= -180.0) hit.angle += 360.0;
        }
        hits.push_back(hit);
    }
    std::sort(hits.begin(), hits.end(), [](const CorrelationHit& a, const CorrelationHit& b) { return a.score > b.score; });
    std::vector<CorrelationHit> out;
    for (const CorrelationHit& h : hits) {
        bool near = false;
        for (const CorrelationHit& o : out)
            near = near || std::hypot(o.x - h.x, o.y - h.y) < side0 / 2.0;
        if (!near)
            out.push_back(h);
        if (int(out.size()) >= maxHits)
            break;
    }
    return out;
}
