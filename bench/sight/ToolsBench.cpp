// Times every vision-tool kind on a 5 MP frame on one core, then the five-tool sight and the locator
// against a plain matchTemplate over the same area. Prints a table, the rows of the tools with a speed
// goal and a summary line. The five-tool sight is a passing inspection: its code reader finds its label
// code on the first read. A reader over no code pays for its retries (smoothed, then enlarged), which
// the failed-read rows time.
#include "CAreaCal.h"
#include "CMatchCal.h"
#include "CPatternLocater.h"
#include "CSightView.h"
#include "ReaderRows.h"
#include "ElementFactory.h"
#include "VisionToolKindTable.h"
#include "ZkImageCv.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <zint.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 2592, kHeight = 1944, kRuns = 7;

double MedianMs(const std::function<void()>& run)
{
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// A textured part of about 128 pixels, centred on c.
void DrawPart(cv::Mat& img, cv::Point2d c)
{
    const auto at = [&](double x, double y) { return cv::Point(int(c.x + x), int(c.y + y)); };
    cv::rectangle(img, at(-50, -40), at(45, 38), cv::Scalar::all(200), cv::FILLED, cv::LINE_AA);
    cv::circle(img, at(-20, -10), 18, cv::Scalar::all(40), cv::FILLED, cv::LINE_AA);
    cv::rectangle(img, at(10, -30), at(35, 5), cv::Scalar::all(90), cv::FILLED, cv::LINE_AA);
    cv::putText(img, "Q7", at(8, 32), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar::all(20), 2, cv::LINE_AA);
}

// A Code 128 label (2 px modules, 100 px bars on a white label) with its top-left corner at `at`:
// the code the five-tool sight's reader reads, as a reader on a line finds one each cycle.
void DrawLabelCode(cv::Mat& img, cv::Point at)
{
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_CODE128;
    symbol->scale = 1.0f;
    symbol->height = 50;
    symbol->show_hrt = 0;
    const std::string data = "QM-20261217";
    if (ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(data.c_str()), int(data.size()), 0) <
        ZINT_ERROR) {
        cv::Mat rgb(symbol->bitmap_height, symbol->bitmap_width, CV_8UC3, symbol->bitmap), grey;
        cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
        const cv::Rect label(at.x, at.y, grey.cols + 40, grey.rows + 30);
        img(label).setTo(cv::Scalar::all(235));
        grey.copyTo(img(cv::Rect(at.x + 20, at.y + 15, grey.cols, grey.rows)));
    }
    ZBarcode_Delete(symbol);
}

cv::Mat Frame(bool colour)
{
    cv::Mat f(kHeight, kWidth, CV_8UC1, cv::Scalar::all(70));
    DrawPart(f, {600, 600});
    for (int i = 0; i < 20; ++i)
        cv::circle(f, {1400 + (i % 5) * 180, 300 + (i / 5) * 170}, 30 + i, cv::Scalar::all(220), cv::FILLED, cv::LINE_AA);
    cv::rectangle(f, {300, 1400}, {560, 1800}, cv::Scalar::all(210), cv::FILLED, cv::LINE_AA);
    cv::circle(f, {1300, 1500}, 200, cv::Scalar::all(200), cv::FILLED, cv::LINE_AA);
    cv::putText(f, "LOT 20261215", {1700, 1500}, cv::FONT_HERSHEY_DUPLEX, 1.2, cv::Scalar::all(240), 2, cv::LINE_AA);
    if (!colour)
        return f;
    cv::Mat c;
    cv::cvtColor(f, c, cv::COLOR_GRAY2BGR);
    cv::circle(c, {2200, 1500}, 120, cv::Scalar(30, 30, 220), cv::FILLED);
    return c;
}

ZkImage Wrap(const cv::Mat& m)
{
    ZkImage image = zkCreateImage(m.channels() == 3 ? RIT_RGB : RIT_GRAY, m.cols, m.rows);
    m.copyTo(zkiAsMat(image));
    return image;
}

// Places a tool of `kind` over the part of the frame its algorithm wants.
void Place(CCaliber* tool, ZkImage grey)
{
    const int kind = tool->GetSubclassType();
    if (kind >= 614 && kind <= 622) {
        tool->SetClientRect(472, 472, 256, 256);  // pattern 128 x 128 over the part
        tool->Learn(grey, nullptr);
        tool->SetClientRect(88, 88, 1024, 1024);  // a 1024 x 1024 search area
        tool->SetClientRect(88, 88, 1024, 1024);
        return;
    }
    switch (kind) {
    case 358: tool->SetClientRect(1300, 150, 1024, 768); break;
    case 359: case 1894: tool->SetClientRect(2100, 1400, 200, 200); break;
    case 1387: {
        auto* area = dynamic_cast<CAreaCal*>(tool);
        for (int i = 0; i < 4; ++i)
            area->SetGeometryAt(i, std::vector<double>{1300, 1500, 150, 250}[std::size_t(i)], i == 3);
        break;
    }
    case 1126: case 1127: tool->SetClientRect(1600, 1350, 600, 300); break;
    case 870: tool->SetClientRect(1680, 1460, 420, 60); break;
    case 360: tool->SetClientRect(1050, 1250, 500, 500); break;
    default: tool->SetClientRect(200, 1450, 400, 200); break;
    }
    if (kind == 1894 || kind == 360)
        tool->Learn(nullptr, nullptr);
}

// The contour matcher over a 1024 x 1024 area on the turned part, in its full +-30 degree range:
// the quarter-size pass scores every place and angle step, so this is its slowest common use.
void ContourMatchRow(ZkImage taught, ZkImage turned)
{
    QString prefix;
    std::unique_ptr<CCaliber> tool(CreateVisionTool(618, prefix));
    tool->Create(nullptr, "s", -1, -1);
    tool->Shot(taught);
    Place(tool.get(), taught);
    const double ms = MedianMs([&] {
        tool->Shot(turned);
        tool->Inspect(nullptr);
    });
    std::printf("contour match (618), 1024x1024 area, part turned 7 degrees: %.1f ms (goal < 100 ms)\n", ms);
    tool->Destroy(0);
}

}  // namespace

int main()
{
    setenv("OMP_THREAD_LIMIT", "1", 1);
    cv::setNumThreads(1);
    ZkImage grey = Wrap(Frame(false)), colour = Wrap(Frame(true));
    std::printf("%-6s %-12s %-12s %10s\n", "kind", "name", "tool size", "median ms");
    for (int i = 0; i < GetVisionToolCount(); ++i) {
        const int kind = VisionToolKindTable[i].kind;
        if (kind == 1128)
            continue;  // waits for a serial scanner
        QString prefix;
        std::unique_ptr<CCaliber> tool(CreateVisionTool(kind, prefix));
        tool->Create(nullptr, "b", -1, -1);
        ZkImage image = kind == 359 || kind == 1894 ? colour : grey;
        tool->Shot(image);
        Place(tool.get(), image);
        const __zk_rect r = tool->GetCurRect();
        const double ms = MedianMs([&] {
            tool->Shot(image);
            tool->Inspect(nullptr);
        });
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", r.right - r.left, r.bottom - r.top);
        std::printf("%-6d %-12s %-12s %10.2f\n", kind, prefix.toUtf8().constData(), size, ms);
        tool->Destroy(0);
    }

    // the locator: 1024 x 1024 area, 128 x 128 pattern, +-15 degrees, the part turned 7 degrees
    cv::Mat turnedFrame = Frame(false);
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(600, 600), -7.0, 1.0);
    cv::warpAffine(turnedFrame, turnedFrame, turn, turnedFrame.size());
    DrawLabelCode(turnedFrame, {1700, 1740});  // a straight label beside the turned part
    ZkImage turned = Wrap(turnedFrame);
    ContourMatchRow(grey, turned);
    CSightView view;
    view.SetViewType(-5, 0);
    auto* locator = dynamic_cast<CPatternLocater*>(view.CreateTool(616, false));
    locator->SetClientRect(472, 472, 256, 256);
    locator->Learn(grey, nullptr);
    locator->SetClientRect(88, 88, 1024, 1024);
    const double locatorMs = MedianMs([&] {
        locator->Shot(turned);
        locator->Inspect(nullptr);
    });

    // five tools in one inspection
    view.CreateTool(358, false)->SetClientRect(1300, 150, 1024, 768);
    view.CreateTool(1386, false)->SetClientRect(200, 1450, 400, 200);
    auto* ring = dynamic_cast<CAreaCal*>(view.CreateTool(1387, false));
    for (int i = 0; i < 4; ++i)
        ring->SetGeometryAt(i, std::vector<double>{1300, 1500, 150, 250}[std::size_t(i)], i == 3);
    // the code reader over its label: a passing inspection reads the code at once (a failed read and
    // its retries have rows of their own below)
    CCaliber* reader = view.CreateTool(1126, false);
    reader->SetClientRect(1650, 1710, 520, 220);
    const double sightMs = MedianMs([&] { view.InspectFrame(turned); });
    const ZkReadings::Reading* texts = reader->GetResult()->Find("text");
    const bool codeRead = texts && !texts->texts.empty() && texts->texts[0] == "QM-20261217";

    // the same search by matchTemplate, unturned, against the locator at angle range 0
    for (int k = 0; k < locator->GetParamCount(); ++k) {
        ZkParamInfo info;
        if (locator->GetParamInfo(k, &info) && info.key == "angle_range")
            locator->SetParamValue(k, 0, "");
    }
    const cv::Mat search = zkiAsMat(grey)(cv::Rect(88, 88, 1025, 1025));
    const cv::Mat pattern = zkiAsMat(grey)(cv::Rect(536, 536, 129, 129));
    cv::Point plainAt;
    const double plainMs = MedianMs([&] {
        cv::Mat result;
        cv::matchTemplate(search, pattern, result, cv::TM_CCOEFF_NORMED);
        cv::minMaxLoc(result, nullptr, nullptr, nullptr, &plainAt);
    });
    const double zeroMs = MedianMs([&] {
        locator->Shot(grey);
        locator->Inspect(nullptr);
    });
    const __zk_point_f_ found = locator->GetCenter(1);
    const double plainX = 88 + plainAt.x + 64, plainY = 88 + plainAt.y + 64;
    const bool same = std::abs(found.x - plainX) <= 1.0 && std::abs(found.y - plainY) <= 1.0;
    std::printf("five-tool sight: %.1f ms (its code read: %s); locator: %.1f ms; matchTemplate: %.1f ms (ratio %.1fx), "
                "same position: %s\n",
                sightMs, codeRead ? "yes" : "NO", locatorMs, plainMs, plainMs / std::max(zeroMs, 1e-3), same ? "yes" : "no");
    PrintReaderRows();
    zkDestroyImage(grey);
    zkDestroyImage(colour);
    zkDestroyImage(turned);
    return 0;
}
