// zbar and libdmtx over OpenCV pixels.
#include "CodeReaders.h"

#include <dmtx.h>
#include <zbar.h>

#include <algorithm>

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

void DecodeZbar(const cv::Mat& gray, CodeFamily family, std::vector<DecodedCode>* out)
{
    const auto types = ZbarTypes(family);
    if (types.empty())
        return;
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    for (zbar::zbar_symbol_type_t t : types)
        scanner.set_config(t, zbar::ZBAR_CFG_ENABLE, 1);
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

std::vector<DecodedCode> DecodeCodes(const cv::Mat& gray, CodeFamily family, int timeoutMs)
{
    std::vector<DecodedCode> codes;
    if (gray.empty() || gray.type() != CV_8UC1)
        return codes;
    DecodeZbar(gray, family, &codes);
    if (family == CodeFamily::AllMatrix || family == CodeFamily::DataMatrix)
        DecodeDataMatrix(gray, timeoutMs, &codes);
    return codes;
}
