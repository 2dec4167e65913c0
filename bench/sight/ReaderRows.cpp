// The readers' bench rows: print drawn by Qt on lit, noisy paper, and code areas that hold no code.
#include "ReaderRows.h"

#include "CBarcode2dKt.h"
#include "CBarcodeKt.h"
#include "CEasyOcrKt.h"
#include "ZkImageCv.h"
#include "ZkParamInfo.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// An odd count makes size / 2 the exact middle sample: index 4 of 9.
constexpr int kRuns = 9;

// Counts only the calling thread's processor time, converted from seconds and nanoseconds to
// milliseconds.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/// Median wall time and median processor time of the calling thread, in ms: on a shared machine
/// the second shows what the work costs when the core is not taken by others.
struct Timing {
    double wallMs, cpuMs;
};
// Wall and processor times are sorted separately, so the two medians may come from different runs.
Timing Median(const std::function<void()>& run)
{
    std::vector<double> wall, cpu;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadCpuMs();
        run();
        cpu.push_back(ThreadCpuMs() - c0);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

// Sets every parameter whose key matches; if no key matches, the tool is left unchanged without
// notice.
void SetParam(CUCObj& tool, const std::string& key, double value)
{
    for (int i = 0; i < tool.GetParamCount(); ++i) {
        ZkParamInfo info;
        if (tool.GetParamInfo(i, &info) && info.key == key)
            tool.SetParamValue(i, value, "");
    }
}

// A blurred random field of about `cell` pixels (zero mean, spread 1) and Gaussian noise over it.
cv::Mat Texture(cv::Size size, double cell, std::uint64_t seed)
{
    cv::Mat field(size, CV_32FC1);
    cv::RNG(seed).fill(field, cv::RNG::NORMAL, 0.0, 1.0);
    // cv::Size() lets OpenCV derive the kernel from sigma = cell.
    cv::GaussianBlur(field, field, cv::Size(), cell);
    cv::Scalar mean, spread;
    cv::meanStdDev(field, mean, spread);
    // The field is normalised to zero mean and unit spread so callers can scale it directly: 205 +
    // 8 * Texture gives paper around 205 with a spread of 8.
    return (field - mean[0]) / spread[0];
}

cv::Mat ToGrey(const cv::Mat& levels, double noiseSigma, std::uint64_t seed)
{
    cv::Mat noise(levels.size(), CV_32FC1), out;
    cv::RNG(seed).fill(noise, cv::RNG::NORMAL, 0.0, noiseSigma);
    // convertTo rounds and saturates the sum to 0..255, so noise that would go past either end is
    // clipped.
    cv::Mat(levels + noise).convertTo(out, CV_8UC1);
    return out;
}

struct Owned {
    // The pixels are copied into a ZkImage that this object owns; copying is deleted so that
    // zkDestroyImage runs only once.
    explicit Owned(const cv::Mat& m) : image(zkCreateImage(RIT_GRAY, m.cols, m.rows)) { m.copyTo(zkiAsMat(image)); }
    ~Owned() { zkDestroyImage(image); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ZkImage image;
};

// Three lines of 11 px print, set solid; the box around the middle one cuts the others' strokes.
void OcrRow()
{
    // Font metrics and QPainter text need a QGuiApplication. The offscreen platform needs no
    // display, and the static instance is built only on the first call and lives to program exit.
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_sight_tools";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
    }
    const char* const lines[] = {"Packed by line 3 for quality approval, keep dry and upright",
                                 "LOT 20261215 SN 4471 B2 EXP 2027 06 30 QM 0042",
                                 "yoghurt jelly pudding, gypsum typing quietly jogging"};
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    // Three line heights plus 24 px: 12 px margin above and 12 px below the text.
    QImage ink(440, 3 * metrics.height() + 24, QImage::Format_Grayscale8);
    ink.fill(Qt::white);
    QPainter painter(&ink);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    for (int i = 0; i < 3; ++i)
        painter.drawText(12, 12 + metrics.ascent() + i * metrics.height(), lines[i]);
    painter.end();
    cv::Mat coverage;
    // The QImage bytes are wrapped with their own row stride and mapped to coverage 1 - v / 255:
    // white paper gives 0 and full ink gives 1.
    cv::Mat(ink.height(), ink.width(), CV_8UC1, ink.bits(), std::size_t(ink.bytesPerLine()))
        .convertTo(coverage, CV_32FC1, -1.0 / 255, 1.0);
    cv::Mat paper = 205.0 + 8.0 * Texture(coverage.size(), 6.0, 3);
    // Blends textured paper where coverage is 0 toward a level of 35 where it is 1; antialiased
    // edges get a mix of the two.
    paper = paper.mul(1.0 - coverage) + coverage * 35.0;
    cv::GaussianBlur(paper, paper, cv::Size(), 1.0);
    const cv::Mat photo = ToGrey(paper, 6.0, 4);
    // The baseline of the middle line (i = 1).
    const int baseline = 12 + metrics.ascent() + metrics.height();
    // The box runs from capHeight + 4 above the baseline to 4 below it. Its x of 8 against the
    // text start of 12 leaves 4 px on the left and 6 px on the right.
    const cv::Rect box(8, baseline - metrics.capHeight() - 4, metrics.horizontalAdvance(lines[1]) + 10,
                       metrics.capHeight() + 8);
    Owned image(photo);
    CEasyOcrKt ocr;
    ocr.Create(nullptr, "o", -1, -1);
    ocr.SetClientRect(box.x, box.y, box.width, box.height);
    SetParam(ocr, "char_height", 11);
    const Timing ms = Median([&] {
        ocr.Shot(image.image);
        ocr.Inspect(nullptr);
    });
    const ZkReadings::Reading* text = ocr.GetResult()->Find("text");
    const __zk_rect r = ocr.GetCurRect();
    // Crops the rectangle the tool reports rather than box, so plain Tesseract reads the same
    // pixels; the edges are inclusive, hence the + 1.
    const cv::Mat crop = photo(cv::Rect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1)).clone();
    tesseract::TessBaseAPI plain;
    Timing plainMs{0.0, 0.0};
    std::string plainText;
    // Init returns 0 on success; if it fails, the plain figures print as 0.0 with empty text.
    if (plain.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0) {
        plain.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        plainMs = Median([&] {
            plain.SetImage(crop.data, crop.cols, crop.rows, 1, int(crop.step));
            // GetUTF8Text hands over a new[] array, which unique_ptr<char[]> frees; a null result
            // reads as empty text.
            std::unique_ptr<char[]> read(plain.GetUTF8Text());
            plainText = read ? read.get() : "";
            plain.Clear();
        });
        plain.End();
    }
    // Drops the trailing newlines and spaces from Tesseract's text so the quoted output shows only
    // the read characters.
    while (!plainText.empty() && (plainText.back() == '\n' || plainText.back() == ' '))
        plainText.pop_back();
    std::printf("870 one 11 px line (%dx%d): %.1f ms, %.1f ms processor (goal < 60), read \"%s\"; plain Tesseract "
                "%.1f ms, %.1f ms processor, \"%s\"\n",
                box.width, box.height, ms.wallMs, ms.cpuMs, text && !text->texts.empty() ? text->texts[0].c_str() : "",
                plainMs.wallMs, plainMs.cpuMs, plainText.c_str());
}

// A 600 x 300 area of textured, noisy surface that holds no code: every retry runs.
void FailedCodeRows()
{
    // A 640 x 340 image holds the 600 x 300 area at (20, 20) with a 20 px border: texture spread
    // 30 around 130, plus noise of sigma 20.
    const cv::Mat photo = ToGrey(130.0 + 30.0 * Texture(cv::Size(640, 340), 3.0, 11), 20.0, 12);
    Owned image(photo);
    struct Row {
        int kind, choice;
        const char* name;
    };
    // kind selects the tool class, and choice is written into its "symbology" parameter.
    for (const Row& row : {Row{1126, 0, "1126 all linear"}, Row{1127, 1, "1127 QR"}, Row{1127, 2, "1127 Data Matrix"}}) {
        std::unique_ptr<CBarcode> tool;
        if (row.kind == 1126)
            tool = std::make_unique<CBarcodeKt>();
        else
            tool = std::make_unique<CBarcode2dKt>();
        tool->Create(nullptr, "bc", -1, -1);
        tool->SetClientRect(20, 20, 600, 300);
        SetParam(*tool, "symbology", row.choice);
        const Timing ms = Median([&] {
            tool->Shot(image.image);
            tool->Inspect(nullptr);
        });
        // Only the Data Matrix row is compared with a timeout instead of the 60 ms goal.
        const bool matrix = row.choice == 2;
        std::printf("%s failed read, retries included (600x300): %.1f ms, %.1f ms processor (goal %s)\n", row.name,
                    ms.wallMs, ms.cpuMs, matrix ? "within timeout_ms 200" : "< 60");
    }
}

}  // namespace

void PrintReaderRows()
{
    // The OCR row runs first and creates the QGuiApplication if none exists.
    OcrRow();
    FailedCodeRows();
}
