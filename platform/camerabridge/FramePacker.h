// Conversion of a module's frame into the delivered layout: the ZkImage layout of the camera format.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cv { class Mat; }

/// The format frames are delivered in; `flip` uses the "Flip" values (-1 both, 0, 1, 2 none).
struct FrameLayout {
    int width = 0;
    int height = 0;
    int depth = 8;  ///< 8 or 24
    int flip = 2;

    int Stride() const;
    std::size_t Bytes() const;
};

/// True when `source` already has the layout byte for byte, so it can be handed on uncopied.
bool CanPassThrough(const cv::Mat& source, const FrameLayout& layout);

/// Writes `source` into `target` (layout.Bytes() bytes) in one pass where it can: converted to the
/// depth, flipped, and placed at (0,0) on a white canvas when its size differs (never rescaled).
void PackFrame(const cv::Mat& source, const FrameLayout& layout, std::uint8_t* target);
