// The benchmark's baseline: today's one-window scorer, frozen as it stood before the vector paths.
#pragma once

#include "tremova.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tremova_bench {

/// One window at a time, each sum in pixel order; gives the library's scores bit for bit.
class BaselineScorer {
public:
    BaselineScorer(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method);

    std::uint32_t ScoreInt(int x, int y) const;  // methods 1, 2
    float ScoreFloat(int x, int y) const;        // every method
    double ScoreDouble(int x, int y) const;

private:
    struct Run {
        std::ptrdiff_t imageOffset;
        int templateStart;
        int length;
    };

    const unsigned char* Window(int x, int y) const;
    std::uint32_t Xor(const unsigned char* window) const;
    std::uint32_t Sad(const unsigned char* window) const;
    float Ssd(const unsigned char* window) const;
    float SsdNormalised(const unsigned char* window) const;
    float Cross(const unsigned char* window) const;
    float CrossNormalised(const unsigned char* window) const;
    float Covariance(const unsigned char* window) const;
    float Correlation(const unsigned char* window) const;
    float WindowMean(const unsigned char* window) const;

    const unsigned char* m_image;
    std::ptrdiff_t m_imageStride;
    int m_method;
    int m_count = 0;
    std::vector<Run> m_runs;
    std::vector<std::uint8_t> m_templ;
    std::vector<float> m_centred;
    float m_sumCentredSq = 0.0f;
    float m_sumTemplSqFloat = 0.0f;
    double m_sumTemplSqDouble = 0.0;
};

}  // namespace tremova_bench
