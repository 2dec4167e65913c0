// Scenes that behave like photographs: natural texture, uneven light, blur and sensor noise over print and codes.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

/// A natural texture: a fractal sum of blurred random fields (octaves from 64 down to 2 pixels,
/// each 0.6 of the coarser one's weight), zero mean, standard deviation 1, CV_32FC1.
inline cv::Mat FractalTexture(cv::Size size, std::uint64_t seed)
{
    cv::RNG rng(seed);
    cv::Mat sum(size, CV_32FC1, cv::Scalar::all(0));
    double weight = 1.0;
    for (int cell = 64; cell >= 2; cell /= 2, weight *= 0.6) {
        cv::Mat coarse(size.height / cell + 3, size.width / cell + 3, CV_32FC1);
        rng.fill(coarse, cv::RNG::NORMAL, 0.0, 1.0);
        cv::Mat fine;
        cv::resize(coarse, fine, cv::Size(coarse.cols * cell, coarse.rows * cell), 0, 0, cv::INTER_CUBIC);
        cv::GaussianBlur(fine, fine, cv::Size(), cell * 0.35);
        sum += weight * fine(cv::Rect(cell, cell, size.width, size.height));
    }
    cv::Scalar mean, spread;
    cv::meanStdDev(sum, mean, spread);
    return (sum - mean[0]) / std::max(spread[0], 1e-6);
}

/// A light falling off across the scene and towards one corner: a gain from about 0.6 to 1.1.
inline cv::Mat UnevenLight(cv::Size size, double angleDegrees)
{
    cv::Mat gain(size, CV_32FC1);
    const double a = angleDegrees * CV_PI / 180.0, diagonal = std::hypot(size.width, size.height);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const double along = ((x - size.width / 2.0) * std::cos(a) + (y - size.height / 2.0) * std::sin(a)) / diagonal;
            const double corner = std::hypot(x - 0.15 * size.width, y - 0.2 * size.height) / diagonal;
            gain.at<float>(y, x) = float(0.9 + 0.35 * along - 0.25 * corner * corner);
        }
    return gain;
}

/// What a camera makes of a scene of grey levels (CV_32FC1, 0..255): lit by `gain`, blurred by the
/// lens (`blurSigma`, 0 for none), with Gaussian sensor noise of `noiseSigma` grey levels, CV_8UC1.
inline cv::Mat Photograph(const cv::Mat& scene, const cv::Mat& gain, double blurSigma, double noiseSigma,
                          std::uint64_t seed)
{
    cv::Mat lit = scene.mul(gain);
    if (blurSigma > 0)
        cv::GaussianBlur(lit, lit, cv::Size(), blurSigma);
    cv::Mat noise(lit.size(), CV_32FC1);
    cv::RNG(seed).fill(noise, cv::RNG::NORMAL, 0.0, noiseSigma);
    cv::Mat out;
    cv::Mat(lit + noise).convertTo(out, CV_8UC1);
    return out;
}

/// Lays ink (coverage 0..1, CV_32FC1 of the scene's size) of grey level `inkLevel` over a scene.
inline void LayInk(cv::Mat& scene, const cv::Mat& coverage, double inkLevel)
{
    scene = scene.mul(1.0 - coverage) + coverage * inkLevel;
}
