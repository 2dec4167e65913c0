// Exact sums of windows a fixed step apart along one row of corners, as a coarse grid's rows hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tremova {

/// P = sum t i, S = sum i and Q = sum i^2 of count w x h windows (whole template rows) whose corners lie
/// step apart from a row's corner, in one pass down each block of 64 bytes: a 64-byte load at a corner holds
/// its window's row and that of the window 32 bytes on, so one dot product serves two windows, and the
/// 4-byte groups' byte sums of the block, summed down the rows, give every window's S and Q by differences
/// of their running totals. The chunk and piece sums pay for such scattered windows by a pass each.
class StridedWindowSums {
public:
    /// Usable() only for templates of whole rows w <= 32, w % 4 == 0, at most 65536 pixels, where the
    /// processor has the dot products. pixels: the template's w x h bytes, row by row.
    StridedWindowSums(const std::uint8_t* pixels, int w, int h);

    bool Usable() const { return m_usable; }
    /// True for the steps the sums take: 8, 16 and 32 (the loads' pairs lie 32 bytes apart).
    static bool TakesStep(int step) { return step == 8 || step == 16 || step == 32; }
    /// The sums of the windows at corner + k step, k < count, TakesStep(step): loads reach `available` bytes
    /// from the corner at most in each image row, rows `stride` apart, so (count - 1) step + w <= available.
    void Sums(const unsigned char* corner, std::ptrdiff_t stride, int step, int count, int available,
              std::int64_t* products, std::int64_t* sums, std::int64_t* squares);

private:
    bool m_usable = false;
    int m_w = 0;
    int m_h = 0;
    std::vector<std::int8_t> m_rows;    // per template row 64 bytes: its t - 128, 0 past w, in both halves
    std::vector<std::uint32_t> m_sumGroups;  // scratch: per 4-byte group of the row, S and Q - 128 S down the rows
    std::vector<std::uint32_t> m_squareGroups;
    std::vector<std::int32_t> m_firsts;      // scratch: each window's P - 128 S
};

}  // namespace tremova
