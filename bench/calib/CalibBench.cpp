// Times the perspective correction on 5 MP grey and colour frames (with the copies the command
// makes) against a bare cv::warpPerspective, and a DXF export of 10^4 mixed elements against
// dxflib writing the same entities, on one core. Prints a table and a summary line.
#include "AreaElements.h"
#include "DxfExport.h"
#include "LineElements.h"
#include "PerspectiveCorrection.h"
#include "ZkImageCv.h"

#include <dxflib/dl_dxf.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 2592, kHeight = 1944;  // 5 MP
// An odd count gives MedianMs a single middle sample.
constexpr int kRounds = 7;

// Runs step kRounds times and returns the median wall-clock time in milliseconds, on the steady
// clock so that clock changes cannot skew it.
double MedianMs(const std::function<void()>& step)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // With seven sorted samples this is index 3, the fourth fastest, so one slow round does not
    // move the result.
    return times[times.size() / 2];
}

struct Timing {
    // ms is the measured path and floorMs the bare library call doing the core work; the table
    // prints ms / floorMs.
    double ms, floorMs;
};

// The command's work: a copy of the frame, the warp into a new image, the result pasted back.
Timing Perspective(int type)
{
    ZkImage frame = zkCreateImage(type, kWidth, kHeight);
    // Random pixel values give the warp real data rather than a constant image.
    cv::randu(zkiAsMat(frame), cv::Scalar::all(0), cv::Scalar::all(255));
    const __zk_point_f_ corners[4] = {{300, 200}, {2300, 260}, {2400, 1750}, {200, 1700}};
    // The plan supplies the target's width and height and the x, y where the result is pasted
    // back; the floor below reuses its size.
    const auto plan = PlanPerspective(corners, 100, 75, true, kWidth, kHeight);
    // Each round clones the frame, so every round warps the same untouched source, and frees both
    // images before the next.
    const double ms = MedianMs([&] {
        ZkImage copy = zkCloneImage(frame);
        ZkImage target = CorrectPerspective(copy, *plan, corners);
        // The paste back into the copy is part of the command's cost, so it stays inside the timed
        // step.
        zkCopyPixels(target, 0, 0, plan->width, plan->height, copy, plan->x, plan->y, -1, -1);
        zkDestroyImage(target);
        zkDestroyImage(copy);
    });
    const std::vector<cv::Point2f> from = {{300, 200}, {2300, 260}, {2400, 1750}, {200, 1700}};
    // The floor maps the same four corners onto the plan's full rectangle, so it writes an image
    // of the same size as the command's target.
    const std::vector<cv::Point2f> to = {{0, 0}, {float(plan->width), 0}, {float(plan->width), float(plan->height)},
                                         {0, float(plan->height)}};
    const cv::Mat h = cv::getPerspectiveTransform(from, to);
    const cv::Mat source = zkiAsMat(frame);
    // out is allocated once, outside the timed step, so the floor times the warp alone while the
    // command also creates its target.
    cv::Mat out(plan->height, plan->width, source.type());
    const double floorMs = MedianMs([&] { cv::warpPerspective(source, out, h, out.size()); });
    zkDestroyImage(frame);
    return {ms, floorMs};
}

// 10^4 elements: lines, circles, quadrilaterals and arcs in turn.
std::vector<std::unique_ptr<CUCObj>> MixedElements()
{
    std::vector<std::unique_ptr<CUCObj>> elements;
    for (int i = 0; i < 10000; ++i) {
        // Elements sit on a 100 x 100 grid with 10-unit spacing: i = 237 lands at x = 370, y = 20.
        const double x = i % 100 * 10.0, y = i / 100 * 10.0;
        switch (i % 4) {
        case 0: {
            auto e = std::make_unique<CFreeLine>();
            // Slots 0 to 3 are the start and end, as the floor's writeLine reads them: a segment 8
            // wide and 3 high from the grid point.
            for (int k = 0; k < 4; ++k) e->SetGeometryAt(k, std::vector<double>{x, y, x + 8, y + 3}[std::size_t(k)], 1);
            elements.push_back(std::move(e));
            break;
        }
        case 1: {
            auto e = std::make_unique<CCircle>();
            // Slots 0 and 1 are the centre and slot 2 the radius, as the floor's writeCircle reads
            // them.
            for (int k = 0; k < 4; ++k) e->SetGeometryAt(k, std::vector<double>{x, y, 4, 4}[std::size_t(k)], 1);
            elements.push_back(std::move(e));
            break;
        }
        case 2: {
            auto e = std::make_unique<CFreePolygon>();
            // An 8-unit square with integer corners, the point type SetAdaptVertex takes.
            const __zk_point_ p[4] = {{int(x), int(y)}, {int(x) + 8, int(y)}, {int(x) + 8, int(y) + 8}, {int(x), int(y) + 8}};
            e->SetAdaptVertex(p, 4);
            elements.push_back(std::move(e));
            break;
        }
        default: {
            auto e = std::make_unique<CArcLine>();
            // The floor reads these as centre x, y, radius 4 and the angles 30 and 120.
            for (int k = 0; k < 5; ++k) e->SetGeometryAt(k, std::vector<double>{x, y, 4, 30, 120}[std::size_t(k)], 1);
            elements.push_back(std::move(e));
        }
        }
    }
    return elements;
}

// dxflib alone writing the same entities, without our skeleton, checks and rename.
void DxflibFloor(const std::string& path, const std::vector<std::unique_ptr<CUCObj>>& elements, int h)
{
    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> dw(dxf.out(path.c_str(), DL_VERSION_2000));
    dxf.writeHeader(*dw);
    dw->sectionEnd();
    dw->sectionEntities();
    // Every entity goes on layer mainlayer with colour 256 and line type BYLAYER, both taken from
    // the layer.
    const DL_Attributes a("mainlayer", 256, -1, "BYLAYER", 1.0);
    for (const auto& e : elements) {
        // Circles and quadrilaterals are area elements and lines and arcs are curves; the entity
        // written follows the shape or curve type.
        if (const auto* area = dynamic_cast<const CAreaCal*>(e.get())) {
            if (area->GetShape() == ZPK_CIRCLE) {
                // h - y turns the image's downward y upward for DXF: with h = 1080 a centre at y =
                // 20 is written at 1060.
                dxf.writeCircle(*dw, DL_CircleData(area->GetGeometryAt(0), h - area->GetGeometryAt(1), 0, area->GetGeometryAt(2)), a);
            } else {
                // Flag 1 closes the polyline; geometry slots 2k and 2k + 1 give vertex k.
                dxf.writePolyline(*dw, DL_PolylineData(4, 0, 0, 1), a);
                for (int k = 0; k < 4; ++k)
                    dxf.writeVertex(*dw, DL_VertexData(area->GetGeometryAt(2 * k), h - area->GetGeometryAt(2 * k + 1), 0, 0));
                dxf.writePolylineEnd(*dw);
            }
        } else if (const auto* curve = dynamic_cast<const CCurveCal*>(e.get())) {
            const auto g = [&](int k) { return curve->GetGeometryAt(k); };
            // Flipping y reverses the arc's sense, so the angles become 360 - end and 360 - start:
            // 30 to 120 is written as 240 to 330.
            if (curve->GetCurveType() == ZCT_ARC)
                dxf.writeArc(*dw, DL_ArcData(g(0), h - g(1), 0, g(2), 360 - g(4), 360 - g(3)), a);
            else
                dxf.writeLine(*dw, DL_LineData(g(0), h - g(1), 0, g(2), h - g(3), 0), a);
        }
    }
    dw->sectionEnd();
    dw->dxfEOF();
    dw->close();
}

}  // namespace

int main()
{
    // A single OpenCV thread keeps the command's warp and the floor's on one core, so the ratio
    // compares work rather than parallelism.
    cv::setNumThreads(1);
    zkKeepFrameMemory();  // as the program does at start-up
    const Timing grey = Perspective(RIT_GRAY);
    const Timing colour = Perspective(RIT_RGB);
    std::printf("%-28s %10s %10s %8s\n", "case", "ms", "floor ms", "ratio");
    std::printf("%-28s %10.1f %10.1f %8.2f\n", "perspective 5MP grey", grey.ms, grey.floorMs, grey.ms / grey.floorMs);
    std::printf("%-28s %10.1f %10.1f %8.2f\n", "perspective 5MP colour", colour.ms, colour.floorMs, colour.ms / colour.floorMs);

    // Both DXF files go in this folder, which is removed with its contents when dir goes out of
    // scope.
    QTemporaryDir dir;
    const auto elements = MixedElements();
    // WriteDxfDrawing takes plain pointers; elements keeps ownership and outlives both timed runs.
    std::vector<const CUCObj*> borrowed;
    for (const auto& e : elements)
        borrowed.push_back(e.get());
    const std::string ours = QDir(dir.path()).filePath(QStringLiteral("ours.dxf")).toStdString();
    const std::string floorPath = QDir(dir.path()).filePath(QStringLiteral("floor.dxf")).toStdString();
    // Both writers get the same height 1080, so the floor's y flip uses the height the program's
    // export is given.
    const double dxfMs = MedianMs([&] { WriteDxfDrawing(ours, DxfVersion::R2000, borrowed, 1080); });
    const double dxfFloorMs = MedianMs([&] { DxflibFloor(floorPath, elements, 1080); });
    std::printf("%-28s %10.1f %10.1f %8.2f\n", "dxf 10^4 elements", dxfMs, dxfFloorMs, dxfMs / dxfFloorMs);
    // The summary repeats the colour perspective and DXF figures on one line; the grey row is only
    // in the table.
    std::printf("perspective 5MP colour: %.1f ms, floor %.1f ms, ratio %.2f; dxf 10^4 elements: %.1f ms, floor %.1f ms, "
                "ratio %.2f\n",
                colour.ms, colour.floorMs, colour.ms / colour.floorMs, dxfMs, dxfFloorMs, dxfMs / dxfFloorMs);
    return 0;
}
