// Pixel operations on image objects, done with OpenCV over zero-copy views.
#include "ZkImageOps.h"
#include "ZkImageCv.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The image as 8-bit grey/colour data OpenCV understands: a two-level image reads 0/255.
cv::Mat Readable(ZkImage image)
{
    // A two-level image reads as 0/255 in a new matrix. Other types are cloned, so the result does
    // not share memory with the image.
    cv::Mat m = zkiAsMat(image);
    if (zkiGetImageType(image) == RIT_BIN)
        return m * 255;
    // The copy matters when Store reshapes a destination that is the source itself, since the
    // reshape replaces that buffer.
    return m.clone();
}

bool Store(const cv::Mat& pixels, ZkImage destination)
{
    const int type = zkiGetImageType(destination);
    // The destination keeps its own type but takes the size of the pixels, with a fresh zeroed
    // buffer.
    if (!zkiReshape(destination, type, pixels.cols, pixels.rows))
        return false;
    cv::Mat out = zkiAsMat(destination);
    cv::Mat converted;
    const int channels = pixels.channels();
    if (type == RIT_RGB) {
        if (channels == 1)
            cv::cvtColor(pixels, converted, cv::COLOR_GRAY2BGR);
        else if (channels == 4)
            cv::cvtColor(pixels, converted, cv::COLOR_BGRA2BGR);
        else
            converted = pixels;
    } else if (type == RIT_RGBA) {
        if (channels == 4)
            converted = pixels;
        else
            cv::cvtColor(pixels, converted, channels == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA);
    } else {
        if (channels == 3)
            cv::cvtColor(pixels, converted, cv::COLOR_BGR2GRAY);
        else if (channels == 4)
            cv::cvtColor(pixels, converted, cv::COLOR_BGRA2GRAY);
        else
            converted = pixels;
        // Maps grey back to 0/1. For example, 200 becomes 1, while 127 stays 0.
        if (type == RIT_BIN)
            cv::threshold(converted, converted, 127, 1, cv::THRESH_BINARY);
    }
    // The sizes and types now match, so copyTo writes into the image's own buffer.
    converted.copyTo(out);
    return true;
}

// Applies an affine warp in place, keeping size and type.
bool WarpInPlace(ZkImage image, const cv::Mat& matrix, int fill)
{
    cv::Mat view = zkiAsMat(image);
    const bool bin = zkiGetImageType(image) == RIT_BIN;
    // A negative fill means 0. On a two-level image, any nonzero fill becomes 1. For example, 255
    // stores as 1.
    const double f = fill < 0 ? 0.0 : bin ? (fill != 0 ? 1.0 : 0.0) : static_cast<double>(fill);
    cv::Mat out;
    // Nearest-neighbour keeps two-level pixels at 0 or 1, whereas linear blending would produce
    // values in between.
    cv::warpAffine(view, out, matrix, view.size(), bin ? cv::INTER_NEAREST : cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar::all(f));
    out.copyTo(view);
    return true;
}

}  // namespace

bool zkCastImage(ZkImage source, ZkImage destination)
{
    if (!source || !destination)
        return false;
    try {
        return Store(Readable(source), destination);
    } catch (const std::exception&) {
        return false;
    }
}

ZkImage zkConvertImage(ZkImage source, int type)
{
    if (!source)
        return nullptr;
    // An invalid type makes zkCreateImage return nullptr, which is passed on to the caller.
    ZkImage out = zkCreateImage(type, zkiGetWidth(source), zkiGetHeight(source));
    if (out && !zkCastImage(source, out)) {
        zkDestroyImage(out);
        return nullptr;
    }
    return out;
}

bool zkTranslateV2(ZkImage image, double dx, double dy, int fill)
{
    if (!image || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    try {
        // Moves the content by (+dx, +dy). The uncovered strip takes the fill value.
        const cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, dx, 0, 1, dy);
        return WarpInPlace(image, m, fill);
    } catch (const std::exception&) {
        return false;
    }
}

bool zkRotateV3(ZkImage image, double cx, double cy, double angleDeg, int fill)
{
    if (!image || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(angleDeg))
        return false;
    try {
        // OpenCV turns counter-clockwise on screen for positive angles; ours go from +x to +y
        const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(cx), float(cy)), -angleDeg, 1.0);
        return WarpInPlace(image, m, fill);
    } catch (const std::exception&) {
        return false;
    }
}

bool zkRotate(ZkImage image, int quarterTurns)
{
    if (!image)
        return false;
    // Normalises negative turns too. For example, -1 becomes 3, which rotates counter-clockwise,
    // and 5 becomes 1.
    const int q = ((quarterTurns % 4) + 4) % 4;
    if (q == 0)
        return true;
    try {
        // The clone keeps the source pixels alive across zkiReshape, which replaces the buffer
        // that a plain view points into.
        cv::Mat src = zkiAsMat(image).clone();
        cv::Mat out;
        cv::rotate(src, out, q == 1 ? cv::ROTATE_90_CLOCKWISE : q == 2 ? cv::ROTATE_180 : cv::ROTATE_90_COUNTERCLOCKWISE);
        if (!zkiReshape(image, zkiGetImageType(image), out.cols, out.rows))
            return false;
        out.copyTo(zkiAsMat(image));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool zkScaleEx(ZkImage source, ZkImage destination, int interpolation)
{
    if (!source || !destination)
        return false;
    try {
        // The destination's current size sets the output size. Store then keeps the destination's
        // type.
        const int w = zkiGetWidth(destination), h = zkiGetHeight(destination);
        // 0 selects nearest, 2 selects area averaging, and any other value selects bilinear.
        const int mode = interpolation == 0 ? cv::INTER_NEAREST : interpolation == 2 ? cv::INTER_AREA : cv::INTER_LINEAR;
        cv::Mat scaled;
        cv::resize(Readable(source), scaled, cv::Size(w, h), 0, 0, mode);
        return Store(scaled, destination);
    } catch (const std::exception&) {
        return false;
    }
}

bool zkiCast(ZkImage image, int type)
{
    if (!image)
        return false;
    if (zkiGetImageType(image) == type)
        return true;
    ZkImage converted = zkConvertImage(image, type);
    const bool ok = converted && zkiClone(converted, image);
    zkDestroyImage(converted);
    return ok;
}

bool zkScale(ZkImage image, double factor, int interpolation)
{
    if (!image || !std::isfinite(factor) || factor <= 0.0)
        return false;
    // The rounded size is never below 1. For example, 3 * 0.1 rounds to 0 and is raised to 1,
    // while 640 * 0.5 gives 320.
    const double w = std::max(1.0, std::round(zkiGetWidth(image) * factor));
    const double h = std::max(1.0, std::round(zkiGetHeight(image) * factor));
    // Caps each side at 65536 pixels before the int conversion.
    if (w > 1 << 16 || h > 1 << 16)
        return false;
    ZkImage scaled = zkCreateImage(zkiGetImageType(image), static_cast<int>(w), static_cast<int>(h));
    // The image is overwritten only after both the scaled copy and the scaling have succeeded.
    const bool ok = scaled && zkScaleEx(image, scaled, interpolation) && zkiClone(scaled, image);
    zkDestroyImage(scaled);
    return ok;
}
