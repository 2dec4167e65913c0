// Helpers of the vector-path tests: the level cap, the levels this processor runs, float bits, the check of
// bounds against the scores, and cases of an image, a template and an optional mask.
#pragma once

#include "MatchScorer.h"
#include "TestImages.h"
#include "VectorLevel.h"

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

/// Positions whose score the bounds lo[i] .. hi[i] miss, or whose bound of one value is not the score's bits.
inline int BoundsMissed(const tremova::MatchScorer& scorer, const std::vector<tremova::MatchScorer::Position>& positions,
                        const std::vector<float>& lo, const std::vector<float>& hi)
{
    int off = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float score = scorer.ScoreFloat(positions[i].x, positions[i].y);
        off += !(lo[i] <= score && score <= hi[i]);
        off += lo[i] == hi[i] && Bits(lo[i]) != Bits(score);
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

}  // namespace tremova_test
