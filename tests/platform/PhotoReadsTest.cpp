// The OCR and code readers on photograph-like scenes, each against its plain library on the same pixels.
#include "CBarcode2dKt.h"
#include "CBarcodeKt.h"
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
#include <zbar.h>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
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

// libzint's symbol for `data` at one pixel a module, without a quiet zone: 1 for ink, CV_32FC1.
cv::Mat ZintModules(int symbology, const std::string& data)
{
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    symbol->scale = 0.5f;  // libzint draws two pixels a module at scale 1
    symbol->show_hrt = 0;
    if (symbology == BARCODE_CODE128)
        symbol->height = 24;  // modules, as short as bars on a small label
    const int status = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(data.c_str()),
                                                  int(data.size()), 0);
    cv::Mat ink;
    if (status < ZINT_ERROR) {
        cv::Mat rgb(symbol->bitmap_height, symbol->bitmap_width, CV_8UC3, symbol->bitmap), gray;
        cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
        gray.convertTo(ink, CV_32FC1, -1.0 / 255, 1.0);
    }
    ZBarcode_Delete(symbol);
    return ink;
}

struct CodeLook {
    double modulePixels, angleDegrees;
    bool onLabel;  ///< false: printed straight on the textured part
    double noiseSigma;
};

// A code on a textured part, on a paper label or printed on the part, turned, lit unevenly, blurred
// by the lens (sigma 1) and noisy. Drawn four times larger and averaged down, so module edges fall
// between pixels as in a photograph.
cv::Mat CodePhoto(const cv::Mat& modules, const CodeLook& look, std::uint64_t seed)
{
    constexpr int k = 4;
    const double quiet = 10 * look.modulePixels;
    const cv::Size2d code(modules.cols * look.modulePixels, modules.rows * look.modulePixels);
    const int side = int(std::hypot(code.width, code.height) + 2 * quiet + 40);
    const cv::Size size(side, side), big(side * k, side * k);
    cv::Mat ink, label(modules.rows + 20, modules.cols + 20, CV_32FC1, cv::Scalar::all(1));
    cv::Mat padded;
    cv::copyMakeBorder(modules, padded, 10, 10, 10, 10, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    // module to big-scene pixels: scaled, turned about the scene centre
    cv::Mat place = cv::getRotationMatrix2D(cv::Point2f(float(padded.cols) / 2, float(padded.rows) / 2), -look.angleDegrees,
                                            look.modulePixels * k);
    place.at<double>(0, 2) += big.width / 2.0 - padded.cols / 2.0;
    place.at<double>(1, 2) += big.height / 2.0 - padded.rows / 2.0;
    cv::Mat bigInk, bigLabel;
    cv::warpAffine(padded, bigInk, place, big, cv::INTER_NEAREST);
    cv::warpAffine(label, bigLabel, place, big, cv::INTER_NEAREST);
    cv::resize(bigInk, ink, size, 0, 0, cv::INTER_AREA);
    cv::resize(bigLabel, label, size, 0, 0, cv::INTER_AREA);
    cv::Mat scene = 120.0 + 28.0 * FractalTexture(size, seed);
    if (look.onLabel) {
        cv::Mat paper = 215.0 + 5.0 * FractalTexture(size, seed + 7);
        scene = scene.mul(1.0 - label) + paper.mul(label);
    }
    LayInk(scene, ink, look.onLabel ? 30.0 : 25.0);
    return Photograph(scene, UnevenLight(size, double(seed % 360)), 1.0, look.noiseSigma, seed + 3);
}

// zbar as it comes on a copy smoothed by a 1.5 px Gaussian: the reads the tool must not miss.
std::vector<std::string> ZbarOnSmoothed(const cv::Mat& gray, zbar::zbar_symbol_type_t type)
{
    cv::Mat smooth;
    cv::GaussianBlur(gray, smooth, cv::Size(), 1.5);
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(type, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image image(unsigned(smooth.cols), unsigned(smooth.rows), "Y800", smooth.data, smooth.total());
    std::vector<std::string> texts;
    if (scanner.scan(image) > 0)
        for (auto s = image.symbol_begin(); s != image.symbol_end(); ++s)
            texts.push_back(s->get_data());
    image.set_data(nullptr, 0);
    return texts;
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
                        std::fprintf(stderr, "worse than plain Tesseract: '%s' (plain '%s'), %d px, noise %.0f, box %d..%d, height %d\n",
                                     read.c_str(), plain.c_str(), px, look.noiseSigma, boxTop - top, boxBottom - bottom, charHeight);
                    }
                    exact += read == truth;
                    if (read == truth && Num(ocr, "score") < 0.6) {
                        ++exactBelow;
                        std::fprintf(stderr, "exact read '%s' scored %.2f, %d px, noise %.0f\n", read.c_str(), Num(ocr, "score"), px,
                                     look.noiseSigma);
                    }
                }
        }
    // the cases where heavy noise or a lost first word leave the tool behind Tesseract stay rare
    EXPECT_LE(worse * 30, reads) << "reads more than one edit worse than plain Tesseract";
    EXPECT_LE(exactBelow * 30, exact) << "exact reads below the default minimum score";
}

// Code 128 and QR with small and roomy modules, on a label turned 0, 7 and 23 degrees and printed
// straight on the texture, under light and heavy noise.
TEST(PhotoCodes, ReadWhereZbarReadsTheSmoothedCopy)
{
    struct Code {
        int kind, choice, symbology;
        zbar::zbar_symbol_type_t zbarType;
        std::string data;
    };
    const Code codes[] = {
        {1126, 1, BARCODE_CODE128, zbar::ZBAR_CODE128, "QM-2026-0042"},
        {1127, 1, BARCODE_QRCODE, zbar::ZBAR_QRCODE, "https://example.org/p/100"},
    };
    const CodeLook placements[] = {{0, 0, true, 0}, {0, 7, true, 0}, {0, 23, true, 0}, {0, 0, false, 0}};
    int cases = 0, smoothedReads = 0;
    for (const Code& code : codes) {
        const cv::Mat modules = ZintModules(code.symbology, code.data);
        ASSERT_FALSE(modules.empty());
        for (const double modulePixels : {2.5, 3.5, 5.0})
            for (CodeLook look : placements)
                for (const double noise : {6.0, 20.0}) {
                    look.modulePixels = modulePixels;
                    look.noiseSigma = noise;
                    const std::uint64_t seed = std::uint64_t(cases++ * 17 + 5);
                    const cv::Mat photo = CodePhoto(modules, look, seed);
                    SCOPED_TRACE(testing::Message() << code.data << ", " << modulePixels << " px modules, "
                                                    << look.angleDegrees << " degrees, " << (look.onLabel ? "label" : "texture")
                                                    << ", noise " << noise);
                    OwnedImage image(photo);
                    std::unique_ptr<CBarcode> tool;
                    if (code.kind == 1126)
                        tool = std::make_unique<CBarcodeKt>();
                    else
                        tool = std::make_unique<CBarcode2dKt>();
                    tool->Create(nullptr, "bc", -1, -1);
                    tool->SetClientRect(8, 8, photo.cols - 16, photo.rows - 16);
                    SetParam(*tool, "symbology", code.choice);
                    const int passed = ShotAndInspect(*tool, image.image);
                    const __zk_rect r = tool->GetCurRect();
                    const cv::Mat area = photo(cv::Rect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1));
                    const std::vector<std::string> reference = ZbarOnSmoothed(area, code.zbarType);
                    if (!reference.empty()) {
                        ++smoothedReads;
                        EXPECT_EQ(passed, 1);
                        EXPECT_EQ(Text(*tool, "text"), reference.front());
                    }
                    if (passed != 1)
                        continue;
                    // the box lies on the code in image pixels, whichever copy it was found on (zbar
                    // places a bar code read on one scan line at one point, a QR code at its corners)
                    const double a = look.angleDegrees * CV_PI / 180, w = modules.cols * modulePixels,
                                 h = modules.rows * modulePixels;
                    const double halfW = (w * std::cos(a) + h * std::sin(a)) / 2 + 2 * modulePixels,
                                 halfH = (w * std::sin(a) + h * std::cos(a)) / 2 + 2 * modulePixels;
                    const cv::Rect2d symbol(photo.cols / 2.0 - halfW, photo.rows / 2.0 - halfH, 2 * halfW, 2 * halfH);
                    const cv::Rect2d box(cv::Point2d(Num(*tool, "box", 0), Num(*tool, "box", 1)),
                                         cv::Point2d(Num(*tool, "box", 2), Num(*tool, "box", 3)));
                    EXPECT_TRUE(box.x >= symbol.x && box.y >= symbol.y && box.br().x <= symbol.br().x &&
                                box.br().y <= symbol.br().y)
                        << box << " outside " << symbol;
                    if (code.kind == 1127) {
                        EXPECT_GT(box.width, 0.9 * w);
                    }
                }
    }
    EXPECT_GT(smoothedReads, 0);
}
