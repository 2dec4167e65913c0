// Packing of module frames into the ZkImage layout (B,G,R rows top-down, padded to 4 bytes).
#include "FramePacker.h"

#include "ZkImage.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

int TargetType(int depth) { return depth == 24 ? CV_8UC3 : CV_8UC1; }

// Converts to 8-bit with the target's channel count; writes into `target` (same size).
void ConvertInto(const cv::Mat& source, cv::Mat& target)
{
    cv::Mat eightBit = source;
    if (source.depth() != CV_8U)
        source.convertTo(eightBit, CV_MAKETYPE(CV_8U, source.channels()), source.depth() == CV_16U ? 1.0 / 256.0 : 1.0);
    const int from = eightBit.channels();
    const int to = target.channels();
    if (from == to) {
        eightBit.copyTo(target);
    } else if (to == 1) {
        cv::cvtColor(eightBit, target, from == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    } else {
        cv::cvtColor(eightBit, target, from == 4 ? cv::COLOR_BGRA2BGR : cv::COLOR_GRAY2BGR);
    }
}

}  // namespace

int FrameLayout::Stride() const { return zkiStrideFor(depth == 24 ? RIT_RGB : RIT_GRAY, width); }

std::size_t FrameLayout::Bytes() const
{
    return static_cast<std::size_t>(Stride()) * static_cast<std::size_t>(std::max(height, 0));
}

bool CanPassThrough(const cv::Mat& source, const FrameLayout& layout)
{
    return layout.flip == 2 && source.type() == TargetType(layout.depth) && source.cols == layout.width &&
           source.rows == layout.height && static_cast<int>(source.step[0]) == layout.Stride();
}

void PackFrame(const cv::Mat& source, const FrameLayout& layout, std::uint8_t* target)
{
    cv::Mat whole(layout.height, layout.width, TargetType(layout.depth), target, layout.Stride());
    const int width = std::min(source.cols, layout.width);
    const int height = std::min(source.rows, layout.height);
    const bool sameSize = width == layout.width && height == layout.height;
    if (!sameSize)
        whole.setTo(cv::Scalar::all(255));  // a smaller image sits on white, as a loaded still does
    if (width <= 0 || height <= 0)
        return;
    const cv::Mat part = source(cv::Rect(0, 0, width, height));
    cv::Mat placed = whole(cv::Rect(0, 0, width, height));
    const bool flip = layout.flip >= -1 && layout.flip <= 1;
    if (flip && sameSize && part.type() == whole.type()) {
        cv::flip(part, whole, layout.flip);  // one pass: flip while copying
        return;
    }
    ConvertInto(part, placed);
    if (flip)
        cv::flip(whole, whole, layout.flip);  // the delivered frame is the whole canvas
}
