// Helpers of the vector-path tests: the level cap, the levels this processor runs, float bits, and cases
// of an image, a template and an optional mask.
#pragma once

#include "TestImages.h"
#include "VectorLevel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tremova_test {

/// Restores the level cap the process had (TREMOVA_ISA may have set one) when a test ends or fails.
class LevelCap {
public:
    explicit LevelCap(tremova::VectorLevel cap) : m_previous(tremova::VectorLevelCap()) { tremova::SetVectorLevelCap(cap); }
    ~LevelCap() { tremova::SetVectorLevelCap(m_previous); }

private:
    tremova::VectorLevel m_previous;
};

inline std::vector<tremova::VectorLevel> Levels()
{
    std::vector<tremova::VectorLevel> levels{tremova::VectorLevel::Portable};
    for (tremova::VectorLevel level : {tremova::VectorLevel::Avx2, tremova::VectorLevel::Avx512}) {
        if (level <= tremova::DetectedVectorLevel()) {
            levels.push_back(level);
        }
    }
    return levels;
}

inline std::string Name(tremova::VectorLevel level)
{
    return level == tremova::VectorLevel::Portable ? "portable" : (level == tremova::VectorLevel::Avx2 ? "avx2" : "avx512");
}

inline std::uint32_t Bits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

/// Floats whose bits differ between two lists of one length (every one, where the lengths differ).
inline std::size_t DifferingBits(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size()) {
        return std::max(a.size(), b.size());
    }
    std::size_t off = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        off += Bits(a[k]) != Bits(b[k]);
    }
    return off;
}

struct Case {
    std::string what;
    TestImage image;
    TestImage templ;
    std::unique_ptr<TestImage> mask;
};

inline TestImage Filled(int width, int height, std::uint8_t value)
{
    TestImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.At(x, y) = value;
        }
    }
    return image;
}

// An image whose pixel (x, y) is value(x, y).
template <typename Value> TestImage Pattern(int width, int height, Value value)
{
    TestImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.At(x, y) = static_cast<std::uint8_t>(value(x, y));
        }
    }
    return image;
}

// Appends a case, with a random template mask of mask seed maskSeed where it is not 0.
inline void AddCase(std::vector<Case>& cases, const char* what, TestImage image, TestImage templ, unsigned maskSeed = 0)
{
    Case c{what, std::move(image), std::move(templ), nullptr};
    if (maskSeed != 0) {
        c.mask = std::make_unique<TestImage>(RandomImage(c.templ.Width(), c.templ.Height(), maskSeed, 0, 3));
    }
    cases.push_back(std::move(c));
}

// Every top-left corner of the template in the image, in raster order.
template <typename Position> std::vector<Position> EveryCorner(const TestImage& image, const TestImage& templ)
{
    std::vector<Position> positions;
    for (int y = 0; y + templ.Height() <= image.Height(); ++y) {
        for (int x = 0; x + templ.Width() <= image.Width(); ++x) {
            positions.push_back({x, y});
        }
    }
    return positions;
}

// Positions whose score falls outside [lo, hi], or that claim it (lo == hi) with other bits.
template <typename Scorer, typename Position>
int OutsideBounds(const Scorer& scorer, const std::vector<Position>& positions, const std::vector<float>& lo,
                  const std::vector<float>& hi)
{
    int off = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float score = scorer.ScoreFloat(positions[i].x, positions[i].y);
        off += !(lo[i] <= score && score <= hi[i]);
        off += lo[i] == hi[i] && Bits(lo[i]) != Bits(score);
    }
    return off;
}

}  // namespace tremova_test
