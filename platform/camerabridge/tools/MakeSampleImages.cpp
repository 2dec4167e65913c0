// Draws the sample images of the default image folder: parts with holes and edges, printed text, codes.
//
// Build and run once, then commit the output:
//   cmake --build <build> --target make_sample_images && <build>/platform/camerabridge/make_sample_images res/zol/resource/defacam
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <zint.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Renders six synthetic 640 x 480 camera scenes with OpenCV drawing calls and writes them as PNG
// files into the folder named by the first argument. Each scene function starts from flat fills
// and paints its part over them. Three scenes then add a vignette, and every scene ends with
// AddNoise, so the noise covers the whole finished frame. Two barcode paths exist: Code128B and
// DrawBars build a Code 128 symbol from the width table below, and ZintSymbol asks libzint for QR
// and Data Matrix symbols. main checks the width table, seeds OpenCV's random generator and builds
// the scenes in a fixed order, because every AddNoise call draws from that one generator.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Code 128 bar and space widths of symbol values 0..105; each adds up to 11 modules.
const char* const kCode128[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232"};
// Seven widths adding up to 13 modules and ending on a bar; main's 11-module check runs over
// kCode128 only.
constexpr const char* kCode128Stop = "2331112";
// Index of the code set B start symbol in kCode128; its value also opens the check sum.
constexpr int kStartB = 104;

// The widths (in modules, bar first) of `text` in code set B with its check symbol and stop.
std::string Code128B(const std::string& text)
{
    std::string widths = kCode128[kStartB];
    int check = kStartB;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Code set B maps a character to its code minus 32, so only characters 32 to 127 pass the
        // assert. Any other byte, including a high byte read as unsigned, makes CV_Assert throw
        // cv::Exception.
        const int value = static_cast<unsigned char>(text[i]) - 32;
        CV_Assert(value >= 0 && value < 96);
        widths += kCode128[value];
        // Each data symbol is weighted by its position, counting from 1. For the text "A": value
        // 33, check 104 + 1 * 33 = 137, and 137 % 103 = 34 picks entry 34.
        check += static_cast<int>(i + 1) * value;
    }
    widths += kCode128[check % 103];
    // A text of n characters comes to 11 * (n + 2) + 13 modules: the start symbol, n data symbols
    // and the check symbol at 11 each, then the 13-module stop.
    widths += kCode128Stop;
    return widths;
}

// Draws a barcode of bars `module` pixels per module, left edge at x, from y to y + height.
int DrawBars(cv::Mat& image, const std::string& widths, int x, int y, int height, int module)
{
    // Widths alternate bar, space, bar, starting with a bar. Only bars are painted; a space just
    // moves x over the background already in the image.
    bool bar = true;
    for (char w : widths) {
        const int span = (w - '0') * module;
        if (bar)
            cv::rectangle(image, cv::Rect(x, y, span, height), cv::Scalar::all(20), cv::FILLED);
        x += span;
        bar = !bar;
    }
    // The x just past the last element, which the caller uses as the right edge of the symbol.
    return x;
}

// Sensor noise, the same in the three channels as from a grey sensor behind a colour filter.
void AddNoise(cv::Mat& image, double sigma)
{
    // The noise is drawn once as a signed single-channel image and put into all three channels.
    // Every pixel therefore shifts by the same amount in B, G and R, and its colour balance is
    // kept.
    cv::Mat noise(image.size(), CV_16SC1);
    cv::randn(noise, cv::Scalar(0), cv::Scalar(sigma));
    cv::Mat noise3;
    cv::merge(std::vector<cv::Mat>{noise, noise, noise}, noise3);
    cv::Mat wide;
    // Widening to 16-bit signed lets negative results and sums above 255 exist. The conversion
    // back to 8 bits then saturates them to 0..255 instead of wrapping.
    image.convertTo(wide, CV_16SC3);
    wide += noise3;
    wide.convertTo(image, CV_8UC3);
}

// Darker towards the corners, as under a ring light.
void Vignette(cv::Mat& image, double strength)
{
    const cv::Point2d centre(image.cols / 2.0, image.rows / 2.0);
    // The distance from the centre to a corner, so that d runs from 0 at the centre to 1 in each
    // corner.
    const double reach = std::hypot(centre.x, centre.y);
    for (int y = 0; y < image.rows; ++y) {
        auto* row = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x) {
            const double d = std::hypot(x - centre.x, y - centre.y) / reach;
            // Brightness falls with the square of d. With strength 0.25, a corner pixel keeps 75%
            // of its value, and a pixel halfway to a corner keeps 1 - 0.25 * 0.25 = 93.75%. Vec3b
            // times double saturates back to 8 bits per channel.
            row[x] = row[x] * (1.0 - strength * d * d);
        }
    }
}

// Anti-aliased text in the dark grey and font most captions use. `at` is the bottom-left corner of
// the text, as cv::putText takes it.
void Text(cv::Mat& image, const std::string& text, cv::Point at, double scale, int thickness,
          cv::Scalar colour = cv::Scalar::all(25), int font = cv::FONT_HERSHEY_DUPLEX)
{
    cv::putText(image, text, at, font, scale, colour, thickness, cv::LINE_AA);
}

// A machined plate on a dark table: round holes of three sizes, a slot and a countersink.
cv::Mat PlateWithHoles()
{
    // The dark fill is the table; everything after it is painted over it in code order.
    cv::Mat image(kHeight, kWidth, CV_8UC3, cv::Scalar(48, 44, 40));
    const cv::Scalar metal(196, 200, 204);
    const cv::Scalar hole(30, 28, 26);
    // Two crossing rectangles and four corner circles of radius 40 together make one 420 x 320
    // plate with rounded corners, from (110, 80) to (530, 400).
    cv::rectangle(image, cv::Rect(150, 80, 340, 320), metal, cv::FILLED, cv::LINE_AA);  // rounded corners of 40
    cv::rectangle(image, cv::Rect(110, 120, 420, 240), metal, cv::FILLED, cv::LINE_AA);
    for (const cv::Point centre : {cv::Point(150, 120), cv::Point(490, 120), cv::Point(150, 360), cv::Point(490, 360)})
        cv::circle(image, centre, 40, metal, cv::FILLED, cv::LINE_AA);
    const int radii[] = {18, 24, 30};
    // The top row's radii grow 18, 24, 30 at x 200, 320, 440. The bottom row takes them in
    // reverse, so the 30-pixel hole sits below the 18-pixel one.
    for (int i = 0; i < 3; ++i) {
        cv::circle(image, cv::Point(200 + 120 * i, 170), radii[i], hole, cv::FILLED, cv::LINE_AA);
        cv::circle(image, cv::Point(200 + 120 * i, 300), radii[2 - i], hole, cv::FILLED, cv::LINE_AA);
    }
    // The slot is a 180 x 26 bar with a radius-13 circle on each end. Both share the centre line y
    // = 222 + 13 = 235, which gives round ends from x 217 to 423.
    cv::rectangle(image, cv::Rect(230, 222, 180, 26), hole, cv::FILLED, cv::LINE_AA);
    cv::circle(image, cv::Point(230, 235), 13, hole, cv::FILLED, cv::LINE_AA);
    cv::circle(image, cv::Point(410, 235), 13, hole, cv::FILLED, cv::LINE_AA);
    // Drawn on the centre of the top-left corner circle, after the plate: a lighter radius-16 ring
    // around a radius-9 hole reads as a countersunk hole.
    cv::circle(image, cv::Point(150, 120), 16, cv::Scalar(150, 154, 158), cv::FILLED, cv::LINE_AA);  // countersink
    cv::circle(image, cv::Point(150, 120), 9, hole, cv::FILLED, cv::LINE_AA);
    Text(image, "P-100", cv::Point(450, 388), 0.6, 1, cv::Scalar(90, 92, 95));
    // The vignette comes before the noise, so the noise keeps one strength across the frame
    // instead of being darkened with it.
    Vignette(image, 0.25);
    AddNoise(image, 1.2);
    return image;
}

// A turned shaft against a back light: steps, a chamfer, a groove and a thread run-out.
cv::Mat ShaftEdges()
{
    // Back light: the background is bright and the part is a dark silhouette.
    cv::Mat image(kHeight, kWidth, CV_8UC3, cv::Scalar(236, 238, 240));
    const cv::Scalar dark(22, 22, 24);
    const int axis = 240;
    struct Step { int x0, x1, half; };
    // Each step spans x0 to x1 and reaches `half` pixels above and below the axis. The steps meet
    // end to end, from x 60 to 580.
    const Step steps[] = {{60, 170, 60}, {170, 300, 95}, {300, 330, 78}, {330, 470, 95}, {470, 580, 45}};
    for (const Step& s : steps)
        cv::rectangle(image, cv::Rect(s.x0, axis - s.half, s.x1 - s.x0, 2 * s.half), dark, cv::FILLED, cv::LINE_AA);
    const std::vector<cv::Point> chamfer = {{60, axis - 60}, {75, axis - 60}, {60, axis - 45}};
    // Triangles in the background colour cut 15-pixel corners off the top and bottom of the first
    // step's left end.
    cv::fillConvexPoly(image, chamfer, cv::Scalar(236, 238, 240), cv::LINE_AA);
    const std::vector<cv::Point> chamferLow = {{60, axis + 60}, {75, axis + 60}, {60, axis + 45}};
    cv::fillConvexPoly(image, chamferLow, cv::Scalar(236, 238, 240), cv::LINE_AA);
    // Short diagonal strokes in the background colour, every 8 pixels from x 490 to 562, notch the
    // top and bottom edges of the last step.
    for (int x = 490; x < 570; x += 8) {
        cv::line(image, cv::Point(x, axis - 45), cv::Point(x + 4, axis - 41), cv::Scalar(236, 238, 240), 2, cv::LINE_AA);
        cv::line(image, cv::Point(x, axis + 45), cv::Point(x + 4, axis + 41), cv::Scalar(236, 238, 240), 2, cv::LINE_AA);
    }
    // Blurred after every edge is drawn and before the caption, so the caption text stays sharp.
    cv::GaussianBlur(image, image, cv::Size(3, 3), 0.8);  // a lens never gives a one-pixel edge
    Text(image, "SHAFT S-42  L=520", cv::Point(60, 440), 0.7, 1, cv::Scalar(80, 80, 80));
    AddNoise(image, 1.2);
    return image;
}

// A white label on cardboard: printed lines of text and a Code 128 barcode with its plain text.
cv::Mat LabelWithBarcode()
{
    cv::Mat image(kHeight, kWidth, CV_8UC3, cv::Scalar(96, 140, 176));
    cv::rectangle(image, cv::Rect(60, 50, 520, 380), cv::Scalar(246, 246, 244), cv::FILLED, cv::LINE_AA);
    Text(image, "QUELMARK", cv::Point(90, 110), 1.4, 2);
    Text(image, "PART  P-100  REV B", cv::Point(90, 160), 0.9, 2);
    Text(image, "LOT 20261215", cv::Point(90, 200), 0.9, 2);
    Text(image, "QTY 24 PCS", cv::Point(90, 240), 0.9, 2);
    const std::string code = "QM-2026-0042";
    const int module = 2;
    const std::string widths = Code128B(code);
    // At 2 pixels a module, a 12-character code is 11 * 14 + 13 = 167 modules, or 334 pixels, so
    // the bars run from x 120 to right = 454.
    const int right = DrawBars(image, widths, 120, 270, 100, module);
    int baseline = 0;
    const cv::Size size = cv::getTextSize(code, cv::FONT_HERSHEY_SIMPLEX, 0.8, 2, &baseline);
    // Centres the plain text under the bars: its left edge is the bars' midpoint minus half the
    // text width. That width is measured with the same font, scale and thickness the text is drawn
    // with.
    Text(image, code, cv::Point((120 + right - size.width) / 2, 400), 0.8, 2, cv::Scalar::all(25), cv::FONT_HERSHEY_SIMPLEX);
    AddNoise(image, 1.2);
    return image;
}

// A tilted bracket with two holes and colour markers, for locating and colour tools.
cv::Mat BracketWithMarkers()
{
    // The bracket is built as a mask first, so that its outline and both holes turn together in
    // one warp.
    cv::Mat image(kHeight, kWidth, CV_8UC3, cv::Scalar(70, 66, 60));
    cv::Mat part(kHeight, kWidth, CV_8UC3, cv::Scalar(0, 0, 0));
    cv::Mat mask(kHeight, kWidth, CV_8UC1, cv::Scalar(0));
    const std::vector<cv::Point> outline = {{180, 120}, {460, 120}, {460, 200}, {270, 200}, {270, 380}, {180, 380}};
    // An L shape: a bar along the top and a leg down the left side.
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{outline}, cv::Scalar(255), cv::LINE_AA);
    cv::circle(mask, cv::Point(410, 160), 18, cv::Scalar(0), cv::FILLED, cv::LINE_AA);
    cv::circle(mask, cv::Point(225, 330), 18, cv::Scalar(0), cv::FILLED, cv::LINE_AA);
    // Turns the mask 12 degrees about (320, 250). Pixels that map from outside the source get
    // warpAffine's default border value 0, so they stay off the part.
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(320, 250), 12.0, 1.0);
    cv::warpAffine(mask, mask, turn, mask.size(), cv::INTER_LINEAR);
    // setTo paints every pixel where the mask is non-zero, including the partly covered edge
    // pixels left by the linear interpolation.
    image.setTo(cv::Scalar(178, 182, 186), mask);
    // OpenCV colours are in BGR order, so these are red, green, blue and yellow, matching the
    // labels drawn beside them. The markers are not turned with the bracket.
    const cv::Scalar colours[] = {cv::Scalar(40, 40, 210), cv::Scalar(40, 180, 40), cv::Scalar(200, 70, 30),
                                  cv::Scalar(30, 210, 230)};
    for (int i = 0; i < 4; ++i)
        cv::circle(image, cv::Point(520, 110 + 80 * i), 22, colours[i], cv::FILLED, cv::LINE_AA);
    Text(image, "RED", cv::Point(555, 117), 0.5, 1, cv::Scalar::all(230), cv::FONT_HERSHEY_SIMPLEX);
    Text(image, "GREEN", cv::Point(548, 197), 0.5, 1, cv::Scalar::all(230), cv::FONT_HERSHEY_SIMPLEX);
    Text(image, "BLUE", cv::Point(552, 277), 0.5, 1, cv::Scalar::all(230), cv::FONT_HERSHEY_SIMPLEX);
    Text(image, "YELLOW", cv::Point(546, 357), 0.5, 1, cv::Scalar::all(230), cv::FONT_HERSHEY_SIMPLEX);
    Vignette(image, 0.2);
    AddNoise(image, 1.2);
    return image;
}

// Washers: a regular row of five for array measuring, and loose ones for blob counting.
cv::Mat Washers()
{
    cv::Mat image(kHeight, kWidth, CV_8UC3, cv::Scalar(30, 32, 34));
    const cv::Scalar steel(188, 190, 192);
    const cv::Scalar table(30, 32, 34);
    // Five washers 110 pixels apart with outer radius 40, so neighbours leave a 30-pixel gap. Each
    // hole is painted in the table colour over the steel.
    for (int i = 0; i < 5; ++i) {
        const cv::Point centre(100 + 110 * i, 130);
        cv::circle(image, centre, 40, steel, cv::FILLED, cv::LINE_AA);
        cv::circle(image, centre, 17, table, cv::FILLED, cv::LINE_AA);
    }
    // None of the ten washers touch each other or the row. For example, (400, 300) and (470, 230)
    // are 99 pixels apart against radii adding up to 70, so a blob count finds ten.
    const struct { cv::Point centre; int outer; int inner; } loose[] = {
        {{130, 330}, 50, 22}, {{280, 360}, 34, 14}, {{400, 300}, 44, 20}, {{530, 370}, 38, 16}, {{470, 230}, 26, 10}};
    for (const auto& w : loose) {
        cv::circle(image, w.centre, w.outer, steel, cv::FILLED, cv::LINE_AA);
        cv::circle(image, w.centre, w.inner, table, cv::FILLED, cv::LINE_AA);
    }
    Vignette(image, 0.2);
    AddNoise(image, 1.2);
    return image;
}

// The symbol libzint draws for `data`, `scale` pixels a module, as grey pixels.
cv::Mat ZintSymbol(int symbology, const std::string& data, int scale)
{
    // The symbol created here is deleted below whether encoding succeeds or fails.
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    symbol->scale = float(scale);
    // No human-readable text under the symbol.
    symbol->show_hrt = 0;
    cv::Mat out;
    // Return values below ZINT_ERROR mean success or a warning; only then is the bitmap read.
    if (ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(data.c_str()), int(data.size()), 0) <
        ZINT_ERROR) {
        // The Mat wraps libzint's RGB bitmap without owning it. cvtColor writes the BGR result
        // into the separate `out`, before ZBarcode_Delete releases the symbol.
        cv::Mat rgb(symbol->bitmap_height, symbol->bitmap_width, CV_8UC3, symbol->bitmap);
        cv::cvtColor(rgb, out, cv::COLOR_RGB2BGR);
    }
    ZBarcode_Delete(symbol);
    // An encoding error leaves `out` empty, and the assert throws instead of returning an empty
    // image.
    CV_Assert(!out.empty());
    return out;
}

// A carton side with a QR code and a Data Matrix code printed on white patches.
cv::Mat CartonWithMatrixCodes()
{
    cv::Mat image(kHeight, kWidth, CV_8UC3, cv::Scalar(90, 130, 170));
    cv::rectangle(image, cv::Rect(50, 90, 250, 300), cv::Scalar(244, 244, 242), cv::FILLED);
    cv::rectangle(image, cv::Rect(340, 90, 250, 300), cv::Scalar(244, 244, 242), cv::FILLED);
    const cv::Mat qr = ZintSymbol(BARCODE_QRCODE, "QM-2026-0042/P-100", 3);
    const cv::Mat dm = ZintSymbol(BARCODE_DATAMATRIX, "LOT 20261215", 4);
    // Each symbol is centred horizontally on its white patch (x 175 and 465) at y 220, above the
    // captions. The region must lie inside the image, or taking it throws.
    qr.copyTo(image(cv::Rect(175 - qr.cols / 2, 220 - qr.rows / 2, qr.cols, qr.rows)));
    dm.copyTo(image(cv::Rect(465 - dm.cols / 2, 220 - dm.rows / 2, dm.cols, dm.rows)));
    Text(image, "QR", cv::Point(160, 370), 0.7, 2);
    Text(image, "DATA MATRIX", cv::Point(395, 370), 0.7, 2);
    AddNoise(image, 1.2);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every pattern in the table must add up to 11 modules before any image is drawn. A bad entry
    // ends the run with exit code 1 and no files written.
    for (const char* const pattern : kCode128) {
        int sum = 0;
        for (const char* w = pattern; *w; ++w)
            sum += *w - '0';
        if (sum != 11) {
            std::fprintf(stderr, "bad Code 128 table entry %s\n", pattern);
            return 1;
        }
    }
    // Without an argument the files go to the working directory.
    const std::string folder = argc > 1 ? argv[1] : ".";
    cv::setRNGSeed(20261215);  // the same files on every run
    // The scene functions run in the order written here, because the elements of a braced list are
    // initialised in order. Reordering or adding a scene therefore changes the noise of every
    // later file.
    const struct { const char* name; cv::Mat image; } samples[] = {
        {"01_plate_holes.png", PlateWithHoles()},     {"02_shaft_edges.png", ShaftEdges()},
        {"03_label_code128.png", LabelWithBarcode()}, {"04_bracket_colours.png", BracketWithMarkers()},
        {"05_washers.png", Washers()},                {"06_carton_matrix_codes.png", CartonWithMatrixCodes()},
    };
    for (const auto& sample : samples) {
        const std::string path = folder + "/" + sample.name;
        // Maximum PNG compression, which is lossless and trades only time for size. A failed write
        // ends the run with exit code 1; files written before it stay.
        if (!cv::imwrite(path, sample.image, {cv::IMWRITE_PNG_COMPRESSION, 9})) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        // Each written path goes to standard output.
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
