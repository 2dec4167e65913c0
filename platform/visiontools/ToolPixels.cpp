// Conversion of shots, area cuts, turned-rectangle sampling and sub-pixel profile edges.
#include "ToolPixels.h"

#include "CAreaCal.h"
#include "ToolError.h"
#include "ZkImageCv.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

cv::Mat ToolGray(ZkImage image)
{
    const cv::Mat m = zkiAsMat(image);
    if (m.empty())
        return {};
    cv::Mat out;
    switch (zkiGetImageType(image)) {
    // Binary images become 0 or 255: anything above zero turns white.
    case RIT_BIN: cv::threshold(m, out, 0, 255, cv::THRESH_BINARY); return out;
    // Grey images are returned as zkiAsMat gives them, with no conversion.
    case RIT_GRAY: return m;
    // Three-channel shots are read in BGR order.
    case RIT_RGB: cv::cvtColor(m, out, cv::COLOR_BGR2GRAY); return out;
    case RIT_RGBA: cv::cvtColor(m, out, cv::COLOR_BGRA2GRAY); return out;
    default: return {};
    }
}

cv::Mat ToolBgr(ZkImage image)
{
    const cv::Mat m = zkiAsMat(image);
    if (m.empty())
        return {};
    cv::Mat out;
    switch (zkiGetImageType(image)) {
    case RIT_BIN: cv::threshold(m, out, 0, 255, cv::THRESH_BINARY); cv::cvtColor(out, out, cv::COLOR_GRAY2BGR); return out;
    case RIT_GRAY: cv::cvtColor(m, out, cv::COLOR_GRAY2BGR); return out;
    case RIT_RGB: return m;
    case RIT_RGBA: cv::cvtColor(m, out, cv::COLOR_BGRA2BGR); return out;
    default: return {};
    }
}

namespace {

bool Inside(const CAreaCal& tool, ZkImage shot)
{
    const __zk_rect r = tool.GetCurRect();
    // Every outline point must lie within half a pixel of the image, and the bounding rectangle
    // must lie wholly inside it.
    for (const __zk_point_f64_& p : tool.Outline()) {
        if (p.x < -0.5 || p.y < -0.5 || p.x > zkiGetWidth(shot) - 0.5 || p.y > zkiGetHeight(shot) - 0.5)
            return false;
    }
    return r.left >= 0 && r.top >= 0 && r.right < zkiGetWidth(shot) && r.bottom < zkiGetHeight(shot);
}

}  // namespace

int CutArea(const CAreaCal& tool, ZkImage shot, bool colour, AreaPixels* out)
{
    if (!shot)
        return kToolNoImage;
    const cv::Mat full = colour ? ToolBgr(shot) : ToolGray(shot);
    if (full.empty())
        return kToolNoImage;
    if (!Inside(tool, shot))
        return kToolOutside;
    const __zk_rect r = tool.GetCurRect();
    const cv::Rect box(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
    out->pixels = full(box);
    out->origin = box.tl();
    // Only an unturned rectangle, or one flagged as turned with angle 0, gets a full mask without
    // any drawing.
    const bool plain = tool.GetShape() == ZPK_RECT && !((tool.GetStyle() & ZOS_ROTATED) && tool.GetAngle() != 0.0);
    out->mask = cv::Mat(box.size(), CV_8UC1, cv::Scalar(plain ? 255 : 0));
    if (!plain) {
        constexpr int kShift = 4;  // sub-pixel vertices
        std::vector<cv::Point> poly;
        for (const __zk_point_f64_& p : tool.Outline())
            poly.emplace_back(int(std::lround((p.x - box.x) * 16)), int(std::lround((p.y - box.y) * 16)));
        cv::fillPoly(out->mask, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(255), cv::LINE_8, kShift);
        // An annulus has its inner disc cleared back to 0. The disc is centred on geometry values
        // 0 and 1, with radius |geometry 2|.
        if (tool.GetShape() == ZPK_ANNULUS)
            cv::circle(out->mask, cv::Point(int(std::lround((tool.GetGeometryAt(0) - box.x) * 16)),
                                            int(std::lround((tool.GetGeometryAt(1) - box.y) * 16))),
                       int(std::lround(std::fabs(tool.GetGeometryAt(2)) * 16)), cv::Scalar(0), cv::FILLED, cv::LINE_8,
                       kShift);
    }
    return kToolOk;
}

float SampleAt(const cv::Mat& gray, double x, double y)
{
    // Coordinates off the image are clamped to its edge, so this never fails; a one-pixel-wide
    // image uses the same column twice.
    x = std::clamp(x, 0.0, double(gray.cols - 1));
    y = std::clamp(y, 0.0, double(gray.rows - 1));
    const int x0 = std::min(int(x), gray.cols - 2 < 0 ? 0 : gray.cols - 2);
    const int y0 = std::min(int(y), gray.rows - 2 < 0 ? 0 : gray.rows - 2);
    const int x1 = std::min(x0 + 1, gray.cols - 1), y1 = std::min(y0 + 1, gray.rows - 1);
    const double fx = x - x0, fy = y - y0;
    const auto at = [&](int yy, int xx) { return double(gray.at<std::uint8_t>(yy, xx)); };
    return float((at(y0, x0) * (1 - fx) + at(y0, x1) * fx) * (1 - fy) + (at(y1, x0) * (1 - fx) + at(y1, x1) * fx) * fy);
}

int SampleStrip(const CAreaCal& tool, ZkImage shot, AreaStrip* out)
{
    if (!shot)
        return kToolNoImage;
    const cv::Mat gray = ToolGray(shot);
    if (gray.empty())
        return kToolNoImage;
    if (!Inside(tool, shot))
        return kToolOutside;
    const std::vector<__zk_point_f64_> corners = tool.Outline();
    if (corners.size() != 4)
        return kToolOutside;
    const cv::Point2d p0(corners[0].x, corners[0].y), p1(corners[1].x, corners[1].y), p3(corners[3].x, corners[3].y);
    // The strip's width runs from corner 0 to corner 1 and its height from corner 0 to corner 3.
    // For example, corners (10,20), (30,20) and (10,25) give a 20 by 5 strip with ux = (1, 0).
    const double width = cv::norm(p1 - p0), height = cv::norm(p3 - p0);
    const int w = std::max(1, int(std::lround(width))), h = std::max(1, int(std::lround(height)));
    out->ux = (p1 - p0) * (1.0 / std::max(width, 1e-9));
    out->uy = (p3 - p0) * (1.0 / std::max(height, 1e-9));
    out->origin = p0;
    // strip pixel (u, v) samples the image at origin + u * ux + v * uy
    const cv::Matx23d map(out->ux.x, out->uy.x, out->origin.x, out->ux.y, out->uy.y, out->origin.y);
    cv::Mat f;
    gray.convertTo(f, CV_32F);
    // WARP_INVERSE_MAP makes the matrix map strip pixels to image pixels; samples off the image
    // repeat the nearest border pixel.
    cv::warpAffine(f, out->gray, cv::Mat(map), cv::Size(w, h), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    return kToolOk;
}

std::vector<ProfileEdge> FindProfileEdges(const std::vector<float>& profile, double threshold, int polarity)
{
    std::vector<ProfileEdge> edges;
    const int n = static_cast<int>(profile.size());
    if (n < 3)
        return edges;
    std::vector<double> g(static_cast<std::size_t>(n), 0.0);
    // Central differences; the first and last entries stay 0, so no edge is reported at either
    // end.
    for (int i = 1; i + 1 < n; ++i)
        g[i] = (profile[i + 1] - profile[i - 1]) / 2.0;
    for (int i = 1; i + 1 < n; ++i) {
        const double a = std::fabs(g[i]);
        // Keeps local peaks of |g| at or above threshold. A tie with the left neighbour passes but
        // a tie with the right fails, so a flat two-sample top reports only its right sample.
        if (a < threshold || a < std::fabs(g[i - 1]) || a <= std::fabs(g[i + 1]))
            continue;
        // Polarity 1 keeps rising edges, 2 keeps falling ones, and any other value keeps both.
        if ((polarity == 1 && g[i] < 0) || (polarity == 2 && g[i] > 0))
            continue;
        // The position adds the parabola's sub-pixel offset; the strength keeps g's sign.
        edges.push_back({i + ParabolaOffset(std::fabs(g[i - 1]), a, std::fabs(g[i + 1])), g[i]});
    }
    return edges;
}

int CutRect(ZkImage shot, const __zk_rect& rect, bool clip, cv::Mat* gray, cv::Point* origin)
{
    if (!shot)
        return kToolNoImage;
    const cv::Mat full = ToolGray(shot);
    if (full.empty())
        return kToolNoImage;
    const cv::Rect want(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    const cv::Rect have = want & cv::Rect(0, 0, full.cols, full.rows);
    // With clip, the rectangle is cut to the image and fails only when nothing is left; without
    // clip, any overhang fails.
    if (have.empty() || (!clip && have != want))
        return kToolOutside;
    *gray = full(have);
    *origin = have.tl();
    return kToolOk;
}

std::vector<float> ColumnProfile(const AreaStrip& strip)
{
    cv::Mat mean;
    // Averages down each column, giving one value per strip column along ux.
    cv::reduce(strip.gray, mean, 0, cv::REDUCE_AVG, CV_32F);
    return std::vector<float>(mean.begin<float>(), mean.end<float>());
}

std::vector<float> LineProfile(const cv::Mat& gray, cv::Point2d a, cv::Point2d b, int width)
{
    const double length = cv::norm(b - a);
    // Samples one pixel apart starting at a. For example, a length of 10.3 gives 11 samples, and
    // there are never fewer than 2.
    const int n = std::max(2, int(std::floor(length)) + 1);
    const cv::Point2d step = (b - a) * (1.0 / std::max(length, 1e-9));
    const cv::Point2d across(-step.y, step.x);
    std::vector<float> profile(static_cast<std::size_t>(n), 0.0f);
    // Width counts samples across the line; an even width rounds up, so 4 gives half 2 and 5
    // samples per point.
    const int half = std::max(0, width / 2);
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int k = -half; k <= half; ++k) {
            const cv::Point2d p = a + step * double(i) + across * double(k);
            sum += SampleAt(gray, p.x, p.y);
        }
        profile[std::size_t(i)] = float(sum / (2 * half + 1));
    }
    return profile;
}

double ParabolaOffset(double l, double c, double r)
{
    const double den = l - 2 * c + r;
    // The vertex of the parabola through (-1, l), (0, c), (1, r). For example, l = 2, c = 4, r = 3
    // gives den = -3 and an offset of +0.17. A non-peak (den >= 0) gives 0, and the result is held
    // within half a pixel.
    return den < 0 ? std::clamp(0.5 * (l - r) / den, -0.5, 0.5) : 0.0;
}

void ObjectsAgainstBorder(cv::Mat* objects)
{
    const cv::Mat& m = *objects;
    // The mean of the four border lines, with corners counted twice; above 127 the image is
    // inverted so its border ends dark.
    const double border = (cv::mean(m.row(0))[0] + cv::mean(m.row(m.rows - 1))[0] + cv::mean(m.col(0))[0] +
                           cv::mean(m.col(m.cols - 1))[0]) / 4.0;
    if (border > 127)
        cv::bitwise_not(*objects, *objects);
}
