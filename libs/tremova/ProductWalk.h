// The single-precision walk of one window's pixel products, formed a binade at a time instead of one addition after another.
#pragma once

#include "RowKernels.h"

#include <cstdint>

namespace tremova {

/// The plain walk adds t x i pixel by pixel in walk order to a float, each addition rounded to nearest even:
/// a chain of dependent additions. Every partial sum is an integer; while a stretch of additions keeps it
/// in one binade [2^e, 2^(e+1)), e >= 24, each addition moves it by the term rounded to a multiple of the
/// binade's step q = 2^(e-23), and only a term that lies halfway between two multiples depends on the sum
/// so far, through the parity of sum / q alone. So a piece of 64 terms is taken at once from the terms'
/// quotients and remainders and a prefix parity over bit masks; below 2^24 the exact integer sum stands in;
/// a piece during which the sum crosses into the next binade is walked addition by addition. The same
/// float as the plain walk, bit for bit. One window at a time; any thread.
class ProductWalk {
public:
    /// True where the processor has the instructions the piece sums take (AVX-512 and BMI2).
    static bool Usable();

    /// The walk's float sum of templ[run.templateStart + k] x window[run.imageOffset + k] over the runs in
    /// order. Only when Usable().
    static float Sum(const std::uint8_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount);

    /// True where Bound runs: Usable() and 8-bit dot products.
    static bool Bounds();

    /// Bounds lo <= Sum() <= hi that lie on one side of threshold (lo >= threshold, or hi < threshold), with
    /// lo == hi == Sum() where nothing less than the whole walk decides. The exact sums of the pieces come
    /// first: each addition rounds by at most half a step of the binade of its exact value, which lies below
    /// the exact sum at its piece's end times walkUp (at least 1 + gamma_(N-1) for N terms). The pieces from
    /// the last one down whose binade is sure, whose roundings are known but for a step per tie, narrow
    /// those; only where they do not decide does the walk go on, until its float sum, what is left of the
    /// exact sum and what is left of those roundings decide. shifted: the template bytes less 128, in walk
    /// order. Only when Bounds().
    static void Bound(const std::uint8_t* templ, const std::int8_t* shifted, const unsigned char* window,
                      const TemplateRun* runs, int runCount, float threshold, double walkUp, float* lo, float* hi);
};

}  // namespace tremova
