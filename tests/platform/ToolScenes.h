// Drawn test scenes for the vision tools: textured parts, anti-aliased edges, discs and swatches.
#pragma once

#include "CUCObj.h"
#include "ZkImage.h"
#include "ZkImageCv.h"
#include "ZkParamInfo.h"
#include "ZkReadings.h"

#include <opencv2/imgproc.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

/// An image object that frees itself.
struct OwnedImage {
    explicit OwnedImage(const cv::Mat& pixels)
        : image(zkCreateImage(pixels.channels() == 3 ? RIT_RGB : RIT_GRAY, pixels.cols, pixels.rows))
    {
        pixels.copyTo(zkiAsMat(image));
    }
    ~OwnedImage() { zkDestroyImage(image); }
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;
    ZkImage image;
};

/// A grey part with corners, curves and print in every direction, centred on (cx, cy).
inline void DrawTexturedPart(cv::Mat& img, cv::Point2d c)
{
    const auto at = [&](double x, double y) { return cv::Point(int(c.x + x), int(c.y + y)); };
    cv::rectangle(img, at(-50, -40), at(45, 38), cv::Scalar::all(200), cv::FILLED, cv::LINE_AA);
    cv::circle(img, at(-20, -10), 18, cv::Scalar::all(40), cv::FILLED, cv::LINE_AA);
    cv::rectangle(img, at(10, -30), at(35, 5), cv::Scalar::all(90), cv::FILLED, cv::LINE_AA);
    const std::vector<cv::Point> tri = {at(-40, 30), at(-5, 12), at(0, 34)};
    cv::fillConvexPoly(img, tri, cv::Scalar::all(120), cv::LINE_AA);
    cv::putText(img, "Q7", at(8, 32), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar::all(20), 2, cv::LINE_AA);
}

/// The part of `DrawTexturedPart` at `kPartPivot` and a hole beside it at `kPartHole` (radius 40),
/// on a dark 640 x 480 colour background: a scene to locate the part in and fit the hole.
const cv::Point2d kPartPivot(200, 200);
const cv::Point2d kPartHole(460, 330);
inline cv::Mat PartAndHoleScene()
{
    cv::Mat scene(480, 640, CV_8UC3, cv::Scalar::all(70));
    DrawTexturedPart(scene, kPartPivot);
    cv::circle(scene, cv::Point(kPartHole), 40, cv::Scalar::all(210), cv::FILLED, cv::LINE_AA);
    return scene;
}

/// `scene` turned by `angle` degrees (from +x towards +y) about `pivot`, then shifted by (dx, dy),
/// with bilinear resampling, so the part sits at sub-pixel places.
inline cv::Mat MovePart(const cv::Mat& scene, cv::Point2d pivot, double angle, double dx, double dy)
{
    cv::Mat m = cv::getRotationMatrix2D(pivot, -angle, 1.0);
    m.at<double>(0, 2) += dx;
    m.at<double>(1, 2) += dy;
    cv::Mat out;
    cv::warpAffine(scene, out, m, scene.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

/// Where a point of the scene lands after `MovePart`.
inline cv::Point2d MovedPoint(cv::Point2d p, cv::Point2d pivot, double angle, double dx, double dy)
{
    const double a = angle * CV_PI / 180.0;
    const cv::Point2d r = p - pivot;
    return pivot + cv::Point2d(r.x * std::cos(a) - r.y * std::sin(a), r.x * std::sin(a) + r.y * std::cos(a)) +
           cv::Point2d(dx, dy);
}

/// Draws filled polygons 16 times larger and averages down: exact anti-aliasing at sub-pixel edges.
inline cv::Mat Supersampled(cv::Size size, cv::Scalar background,
                            const std::vector<std::pair<std::vector<cv::Point2d>, cv::Scalar>>& shapes,
                            int type = CV_8UC1)
{
    constexpr int k = 16;
    cv::Mat big(size.height * k, size.width * k, type, background);
    for (const auto& [poly, colour] : shapes) {
        std::vector<cv::Point> pts;
        for (const cv::Point2d& p : poly)  // pixel centres sit at integer coordinates
            pts.emplace_back(int(std::lround((p.x + 0.5) * k - 0.5)), int(std::lround((p.y + 0.5) * k - 0.5)));
        cv::fillPoly(big, std::vector<std::vector<cv::Point>>{pts}, colour, cv::LINE_8);
    }
    cv::Mat small;
    cv::resize(big, small, size, 0, 0, cv::INTER_AREA);
    return small;
}

/// A circle as a polygon of many sides, for `Supersampled`.
inline std::vector<cv::Point2d> CirclePolygon(cv::Point2d c, double r, int sides = 720)
{
    std::vector<cv::Point2d> pts;
    for (int i = 0; i < sides; ++i)
        pts.push_back(c + r * cv::Point2d(std::cos(2 * CV_PI * i / sides), std::sin(2 * CV_PI * i / sides)));
    return pts;
}

/// The tags and types of a record, in order.
inline std::vector<std::pair<std::string, int>> ReadingList(const ZkReadings* r)
{
    std::vector<std::pair<std::string, int>> list;
    for (int k = 0; k < zrdGetCount(r); ++k)
        list.emplace_back(zrdGetTag(r, k), zrdGetType(r, k));
    return list;
}

/// Reading `tag`'s number `i` (0 when absent).
inline double Num(const CUCObj& tool, const std::string& tag, std::size_t i = 0)
{
    const ZkReadings::Reading* r = const_cast<CUCObj&>(tool).GetResult()->Find(tag);
    return r && i < r->numbers.size() ? r->numbers[i] : 0.0;
}

inline std::string Text(const CUCObj& tool, const std::string& tag, std::size_t i = 0)
{
    const ZkReadings::Reading* r = const_cast<CUCObj&>(tool).GetResult()->Find(tag);
    return r && i < r->texts.size() ? r->texts[i] : std::string();
}

/// Sets a tool's setting by key; false when it has none.
inline bool SetParam(CUCObj& tool, const std::string& key, double value, const std::string& text = "")
{
    for (int i = 0; i < tool.GetParamCount(); ++i) {
        ZkParamInfo info;
        if (tool.GetParamInfo(i, &info) && info.key == key)
            return tool.SetParamValue(i, value, text);
    }
    return false;
}

/// Shots the image and inspects; the pass.
inline int ShotAndInspect(CUCObj& tool, ZkImage image, int* error = nullptr)
{
    tool.Shot(image);
    return tool.Inspect(error);
}
