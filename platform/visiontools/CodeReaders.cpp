// zbar and libdmtx over OpenCV pixels.
#include "CodeReaders.h"

#include <dmtx.h>
#include <opencv2/imgproc.hpp>
#include <zbar.h>

#include <algorithm>
#include <chrono>

namespace {

std::vector<zbar::zbar_symbol_type_t> ZbarTypes(CodeFamily family)
{
    switch (family) {
    case CodeFamily::AllLinear:
        return {zbar::ZBAR_CODE128, zbar::ZBAR_CODE39, zbar::ZBAR_EAN13, zbar::ZBAR_UPCA, zbar::ZBAR_I25,
                zbar::ZBAR_EAN8, zbar::ZBAR_CODE93, zbar::ZBAR_CODABAR};
    case CodeFamily::Code128: return {zbar::ZBAR_CODE128};
    case CodeFamily::Code39: return {zbar::ZBAR_CODE39};
    case CodeFamily::Ean13: return {zbar::ZBAR_EAN13};
    case CodeFamily::UpcA: return {zbar::ZBAR_EAN13, zbar::ZBAR_UPCA};  // zbar reads UPC-A through its EAN-13 decoder
    case CodeFamily::Interleaved25: return {zbar::ZBAR_I25};
    case CodeFamily::AllMatrix:
    case CodeFamily::Qr: return {zbar::ZBAR_QRCODE};
    case CodeFamily::DataMatrix: return {};
    }
    return {};
}

/// `scanStep`: every how many rows and columns zbar scans (1 every one).
void DecodeZbar(const cv::Mat& gray, CodeFamily family, int scanStep, std::vector<DecodedCode>* out)
{
    const auto types = ZbarTypes(family);
    if (types.empty())
        return;
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    for (zbar::zbar_symbol_type_t t : types)
        scanner.set_config(t, zbar::ZBAR_CFG_ENABLE, 1);
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_X_DENSITY, scanStep);
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_Y_DENSITY, scanStep);
    cv::Mat packed = gray.isContinuous() ? gray : gray.clone();
    zbar::Image image(unsigned(packed.cols), unsigned(packed.rows), "Y800", packed.data,
                      static_cast<unsigned long>(packed.total()));
    if (scanner.scan(image) <= 0)
        return;
    for (auto s = image.symbol_begin(); s != image.symbol_end(); ++s) {
        double x0 = packed.cols, y0 = packed.rows, x1 = 0, y1 = 0;
        for (int i = 0; i < s->get_location_size(); ++i) {
            x0 = std::min<double>(x0, s->get_location_x(unsigned(i)));
            y0 = std::min<double>(y0, s->get_location_y(unsigned(i)));
            x1 = std::max<double>(x1, s->get_location_x(unsigned(i)));
            y1 = std::max<double>(y1, s->get_location_y(unsigned(i)));
        }
        if (x1 < x0)
            x0 = y0 = x1 = y1 = 0;
        if (family == CodeFamily::UpcA && s->get_type() != zbar::ZBAR_UPCA)
            continue;
        out->push_back({s->get_data(), s->get_type_name(), cv::Rect2d(x0, y0, x1 - x0, y1 - y0)});
    }
    image.set_data(nullptr, 0);
}

void DecodeDataMatrix(const cv::Mat& gray, int timeoutMs, std::vector<DecodedCode>* out)
{
    cv::Mat packed = gray.clone();  // libdmtx wants contiguous rows it may keep
    DmtxImage* image = dmtxImageCreate(packed.data, packed.cols, packed.rows, DmtxPack8bppK);
    if (!image)
        return;
    dmtxImageSetProp(image, DmtxPropImageFlip, DmtxFlipNone);
    DmtxDecode* decode = dmtxDecodeCreate(image, 1);
    if (decode) {
        DmtxTime until = dmtxTimeAdd(dmtxTimeNow(), timeoutMs);
        while (DmtxRegion* region = dmtxRegionFindNext(decode, &until)) {
            if (DmtxMessage* message = dmtxDecodeMatrixRegion(decode, region, DmtxUndefined)) {
                double x0 = packed.cols, y0 = packed.rows, x1 = 0, y1 = 0;
                for (const DmtxVector2 corner : {DmtxVector2{0, 0}, DmtxVector2{1, 0}, DmtxVector2{1, 1}, DmtxVector2{0, 1}}) {
                    DmtxVector2 p = corner;
                    dmtxMatrix3VMultiplyBy(&p, region->fit2raw);
                    const double y = packed.rows - 1 - p.Y;  // libdmtx counts rows from the bottom
                    x0 = std::min(x0, p.X), x1 = std::max(x1, p.X), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
                out->push_back({std::string(reinterpret_cast<const char*>(message->output), message->outputIdx),
                                "DataMatrix", cv::Rect2d(x0, y0, x1 - x0, y1 - y0)});
                dmtxMessageDestroy(&message);
            }
            dmtxRegionDestroy(&region);
        }
        dmtxDecodeDestroy(&decode);
    }
    dmtxImageDestroy(&image);
}

}  // namespace

namespace {

using Clock = std::chrono::steady_clock;

/// One way of looking at the pixels: the copy made for it and how far it is scaled.
struct ReadCopy {
    cv::Mat gray;
    double scale = 1.0;
};

ReadCopy MakeCopy(const cv::Mat& gray, int attempt)
{
    ReadCopy copy;
    if (attempt == 0) {
        copy.gray = gray;
    } else if (attempt == 1) {
        // sensor noise and texture break the bar edges the decoders look for; a light blur joins them
        cv::GaussianBlur(gray, copy.gray, cv::Size(), 1.5);
    } else {
        // modules of two or three pixels: twice the pixels give the edge finders room between edges,
        // and a little blur first keeps the noise from making edges of its own
        cv::Mat smooth;
        cv::GaussianBlur(gray, smooth, cv::Size(), 0.75);
        cv::resize(smooth, copy.gray, cv::Size(), 2.0, 2.0, cv::INTER_LINEAR);
        copy.scale = 2.0;
    }
    return copy;
}

/// A box found on a copy scaled by `scale`, in the pixels' own coordinates (pixel centres map).
cv::Rect2d ToSource(const cv::Rect2d& box, double scale)
{
    if (scale == 1.0)
        return box;
    const double x0 = (box.x + 0.5) / scale - 0.5, y0 = (box.y + 0.5) / scale - 0.5;
    const double x1 = (box.br().x + 0.5) / scale - 0.5, y1 = (box.br().y + 0.5) / scale - 0.5;
    return cv::Rect2d(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

std::vector<DecodedCode> DecodeCodes(const cv::Mat& gray, CodeFamily family, int timeoutMs)
{
    std::vector<DecodedCode> codes;
    if (gray.empty() || gray.type() != CV_8UC1)
        return codes;
    const bool matrix = family == CodeFamily::AllMatrix || family == CodeFamily::DataMatrix;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 1));
    constexpr int kAttempts = 3;
    // the plain pixels first; the smoothed and the enlarged copies only when they yield nothing, each
    // within what is left of the time
    for (int attempt = 0; attempt < kAttempts && codes.empty(); ++attempt) {
        if (attempt > 0 && Clock::now() >= until)
            break;
        const ReadCopy copy = MakeCopy(gray, attempt);
        // on the enlarged copy every fourth row and column: a scan line every other source row, each
        // with twice the samples, so the retry costs about what the first read did
        DecodeZbar(copy.gray, family, copy.scale > 1 ? 4 : 1, &codes);
        if (matrix) {
            // the Data Matrix search runs until its deadline on pixels without a symbol: while a
            // retry may follow, each remaining attempt gets its share of the time
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            const auto share = codes.empty() ? left / (kAttempts - attempt) : left;
            if (left > 0)
                DecodeDataMatrix(copy.gray, std::max<int>(1, int(share)), &codes);
        }
        for (DecodedCode& c : codes)
            c.box = ToSource(c.box, copy.scale);
    }
    return codes;
}
