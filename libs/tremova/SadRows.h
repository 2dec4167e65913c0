// Exact sums of absolute differences of neighbouring windows along one image row, many windows at once.
#pragma once

#include "VectorLevel.h"
#include "tremova.h"

#include <cstdint>
#include <vector>

namespace tremova {

/// Scores every window of a stretch of one row by the sum of absolute differences, with no bounds and
/// no per-window set-up. Rows of whole four-pixel groups, in stretches of 128 windows or more, go
/// through the double-block instruction, which sets four template pixels against 32 windows at once.
/// Otherwise each template row is held in a register (several copies side by side when it is narrow)
/// and one sum-of-absolute-differences instruction adds a row for up to eight windows. Integer sums:
/// any order gives the score. Needs the AVX-512 level and a template that takes part whole (no mask, or a mask with every
/// byte set). Borrows the image; any thread.
class SadRows {
public:
    SadRows(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, VectorLevel level);

    bool Usable() const { return m_usable; }
    /// True when the template's rows are whole four-pixel groups, which long stretches score fastest.
    bool FourPixelGroups() const { return !m_quadTempl.empty(); }

    /// out[k] = the score of the window whose top-left corner is (x + k, y), k = 0 .. n - 1. The windows
    /// must lie inside the image. Only when Usable().
    void Score(int x, int y, int n, std::uint32_t* out) const;

private:
    int Copies() const;
    int Reach() const;
    void PassMasks(int first, bool whole, int perPass, int end, std::uint64_t* masks) const;
    void RunPass(const unsigned char* row, bool whole, int perPass, const std::uint64_t* masks,
                 std::uint64_t* lanes) const;

    const unsigned char* m_image = nullptr;
    std::ptrdiff_t m_stride = 0;
    int m_w = 0;
    int m_h = 0;
    int m_segment = 0;   // bytes a window's row takes in a register: 8, 16, 32, 64 (or 64 per chunk)
    int m_chunks = 0;    // registers per template row
    bool m_usable = false;
    std::vector<std::uint64_t> m_chunkMasks;  // per chunk: the bytes of every segment that hold the row
    std::vector<std::uint32_t> m_quadTempl;  // rows of whole four-pixel groups: each group's bytes in a dword
    const unsigned char* m_imageEnd = nullptr;  // one past the image's last pixel
    std::vector<std::uint8_t> m_templ;  // per row and chunk 64 bytes: the row, zero beyond it, repeated per segment
};

}  // namespace tremova
