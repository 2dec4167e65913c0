// Helpers of the vector-path tests: the level cap, the levels this processor runs, float bits, and cases
// of an image, a template and an optional mask.
#pragma once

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
