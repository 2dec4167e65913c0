// Scenes of the matching benchmark: the searched image, the template and where it was cut.
#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace tremova_bench {

struct Scene {
    std::string kind;   // "parts" or "photo"
    cv::Mat gray;       // the image searched
    cv::Mat grayTempl;  // the template, cut before any change to the image
    cv::Mat bin;        // 0/1 copies for the XOR methods
    cv::Mat binTempl;
    cv::Point plant;    // top-left corner the template was cut at
    int side = 0;       // template width and height
};

/// Small parts on a plain, slightly noisy background, a few large soft ones, and the template's own
/// part, soft as well, so its score basin is wider than the coarse grid's step (a quarter template).
/// The template is cut out of the image itself, so the plant is an exact match.
Scene MakePartsScene(int width, int height, int side);

/// A photograph-like scene: noise at several scales, blurred shapes and a gradient. The template is
/// cut from it, then the whole image is made a little brighter, so no position matches exactly.
Scene MakePhotoScene(int width, int height, int side);

}  // namespace tremova_bench
