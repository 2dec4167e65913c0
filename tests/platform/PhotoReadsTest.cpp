// The OCR and code readers on photograph-like scenes, each against its plain library on the same pixels.
#include "CEasyOcrKt.h"
#include "PhotoScenes.h"
#include "ToolScenes.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <tesseract/baseapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kOneThread = setenv("OMP_THREAD_LIMIT", "1", 1);

// Qt draws text only with an application object; one for the whole executable.
void EnsureGuiApplication()
{
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_platform_photo_reads";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

std::size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

/// Lines of print on a label, as a camera sees them, with where each line's ink lies.
struct PrintedLabel {
    cv::Mat photo;                  ///< CV_8UC1
    std::vector<int> capTop, bottom;  ///< per line: top of the capitals, lowest descender
    int left = 0, right = 0;        ///< the target line's ink
};

struct PrintLook {
    int pixelSize;
    double blurSigma, noiseSigma;
    std::uint64_t seed;
};

// Three lines drawn by Qt at `pixelSize`, set solid (no extra leading) on textured, unevenly lit paper.
PrintedLabel PrintLabel(const std::vector<std::string>& lines, const PrintLook& look)
{
    EnsureGuiApplication();
    QFont font("DejaVu Sans");
    font.setPixelSize(look.pixelSize);
    const QFontMetrics metrics(font);
    const int pitch = metrics.height();
    const cv::Size size(24 + metrics.horizontalAdvance("W") * 22, pitch * int(lines.size()) + 24);
    QImage ink(size.width, size.height, QImage::Format_Grayscale8);
    ink.fill(Qt::white);
    PrintedLabel label;
    {
        QPainter painter(&ink);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int baseline = 12 + metrics.ascent() + pitch * int(i);
            painter.drawText(12, baseline, QString::fromStdString(lines[i]));
            const QRect ink = metrics.tightBoundingRect(QString::fromStdString(lines[i]));
            label.capTop.push_back(baseline - metrics.capHeight());
            label.bottom.push_back(baseline + std::max(ink.bottom(), 0));
            if (i == lines.size() / 2)
                label.left = 12 + ink.left(), label.right = 12 + ink.right();
        }
    }
    cv::Mat coverage(size, CV_32FC1);
    cv::Mat(size, CV_8UC1, ink.bits(), std::size_t(ink.bytesPerLine())).convertTo(coverage, CV_32FC1, -1.0 / 255, 1.0);
    cv::Mat paper = 205.0 + 8.0 * FractalTexture(size, look.seed);
    LayInk(paper, coverage, 35.0);
    label.photo = Photograph(paper, UnevenLight(size, double(look.seed % 360)), look.blurSigma, look.noiseSigma,
                             look.seed + 1);
    return label;
}

// Tesseract as it comes, on the crop as it is: the peer the tool must not fall behind.
std::string PlainTesseract(const cv::Mat& gray, bool chinese, const char* whitelist)
{
    struct Engine {
        explicit Engine(const char* languages) { ok = api.Init(nullptr, languages, tesseract::OEM_LSTM_ONLY) == 0; }
        ~Engine() { api.End(); }
        tesseract::TessBaseAPI api;
        bool ok = false;
    };
    static Engine english("eng"), both("eng+chi_sim");
    Engine& engine = chinese ? both : english;
    if (!engine.ok)
        return "<no language data>";
    engine.api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    engine.api.SetVariable("tessedit_char_whitelist", whitelist);
    const cv::Mat packed = gray.clone();
    engine.api.SetImage(packed.data, packed.cols, packed.rows, 1, int(packed.step));
    const std::unique_ptr<char[]> text(engine.api.GetUTF8Text());
    engine.api.Clear();
    std::string line = text ? text.get() : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

}  // namespace

// Boxes that cut the strokes of the lines above and below, character heights set too small and too
// large, light noise at every size and heavy noise on the larger print.
TEST(PhotoOcr, ReadsCutLinesAtLeastAsWellAsPlainTesseract)
{
    ASSERT_EQ(kOneThread, 0);
    struct Print {
        std::vector<std::string> lines;  ///< the middle one is read
        int charset;
    };
    const Print prints[] = {
        {{"Packed by line 3, quality approved", "LOT 20261215", "Expiry: keep dry, upright"}, 2},
        {{"yoghurt jelly pudding gyp", "SN 4471 B2", "Thin Hold Black lid"}, 2},
        {{"Made in Suzhou, quality approved", "Inspection Report", "quietly jogging typist"}, 3},
    };
    struct Look {
        int pixelSize;
        double noiseSigma;
    };
    const Look looks[] = {{11, 6}, {13, 6}, {16, 6}, {16, 20}};
    int reads = 0, worse = 0, exact = 0, exactBelow = 0;
    CEasyOcrKt ocr;  // one engine for every case, as on a running line
    ocr.Create(nullptr, "o", -1, -1);
    for (const Print& print : prints)
        for (const Look& look : looks) {
            const std::uint64_t seed = std::uint64_t(look.pixelSize * 131 + int(look.noiseSigma) + print.charset * 7);
            const PrintedLabel label = PrintLabel(print.lines, {look.pixelSize, 1.0, look.noiseSigma, seed});
            OwnedImage image(label.photo);
            const int px = look.pixelSize, cut = 2 * std::max(2, px / 4), top = label.capTop[1], bottom = label.bottom[1];
            const std::pair<int, int> boxes[] = {{top - 2, bottom + 2}, {top - cut, bottom + 2}, {top - 2, bottom + cut},
                                                 {top - cut, bottom + cut}};
            for (const auto& [boxTop, boxBottom] : boxes)
                for (const int charHeight : {bottom - top, px * 3 / 2}) {
                    SCOPED_TRACE(testing::Message() << px << " px, noise " << look.noiseSigma << ", box " << boxTop - top
                                                    << ".." << boxBottom - bottom << ", height " << charHeight);
                    ocr.SetClientRect(label.left - 6, boxTop, label.right - label.left + 12, boxBottom - boxTop);
                    SetParam(ocr, "charset", print.charset);
                    SetParam(ocr, "char_height", charHeight);
                    ShotAndInspect(ocr, image.image);
                    ++reads;
                    const __zk_rect r = ocr.GetCurRect();
                    const std::string plain =
                        PlainTesseract(label.photo(cv::Rect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1)),
                                       print.charset == 3,
                                       print.charset == 2 ? "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ " : "");
                    const std::string read = Text(ocr, "text"), truth = print.lines[1];
                    if (!plain.empty()) {
                        EXPECT_FALSE(read.empty()) << "plain Tesseract read '" << plain << "'";
                    }
                    if (EditDistance(read, truth) > EditDistance(plain, truth) + 1) {
                        ++worse;
                        std::printf("worse than plain Tesseract: '%s' (plain '%s')\n", read.c_str(), plain.c_str());
                    }
                    exact += read == truth;
                    if (read == truth && Num(ocr, "score") < 0.6) {
                        ++exactBelow;
                        std::printf("exact read '%s' scored %.2f\n", read.c_str(), Num(ocr, "score"));
                    }
                }
        }
    // the cases where heavy noise or a lost first word leave the tool behind Tesseract stay rare
    EXPECT_LE(worse * 30, reads) << "reads more than one edit worse than plain Tesseract";
    EXPECT_LE(exactBelow * 30, exact) << "exact reads below the default minimum score";
}
