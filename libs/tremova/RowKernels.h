// Sums of neighbouring windows along one row with wide vector lanes: one lane per window.
#pragma once

#include <cstddef>

namespace tremova {

/// A stretch of template pixels on one row that take part in a score.
struct TemplateRun {
    std::ptrdiff_t imageOffset;  // from the window's top-left pixel
    int templateStart;           // index into the pixels that take part
    int length;
};

/// The sums a row kernel forms, per window, in the template's pixel order.
enum class RowSums {
    SquaredDifferences,      // first: sum of (t - i)^2
    Products,                // first: sum of t x i
    ProductsAndSquares,      // first: sum of t x i, second: sum of i^2
    Covariance,              // first: sum of (i - mean) x e
    CovarianceAndVariance,   // first: as Covariance, second: sum of (i - mean)^2
};

constexpr int kAvx2Lanes = 8;
constexpr int kAvx512Lanes = 16;
constexpr int kMaxRowVectors = 4;
/// Vectors a pass of the products and squares (ProductsAndSquares) may take at the AVX-512 level: with two
/// chains of fused multiply-adds a vector, four vectors still wait on the additions' latency.
constexpr int kMaxCrossRowVectors = 8;

/// Vector v holds the windows whose top-left pixels are windows[v] + 0 .. lanes - 1: neighbours on a row.
/// The vectors' rows are independent of each other, so short stretches of different rows share a pass.
struct RowInput {
    const unsigned char* windows[kMaxCrossRowVectors];
    const TemplateRun* runs;
    int runCount;
    const float* templ;  // per pixel that takes part: t, or e = t - mean of t for the covariance sums
    const float* means;  // per window (lanes x v + k), the covariance sums only
    // Strided forms only: per run, where each of its pixels lies from windows[v] + imageOffset; the
    // lanes' values of a pixel lie side by side there too (regrouped rows, StrideRows).
    const std::ptrdiff_t* const* columns;
    // RowSumsAvx512's ProductsAndSquares only, null elsewhere: per vector, where its lanes 8 .. 15 start, so
    // that two short stretches of neighbours (each up to eight windows) share a vector; lanes 0 .. 7 stay at
    // windows[v]. A vector of sixteen neighbours has windows[v] + 8 here. Lane k reads no byte past the
    // last of its own window.
    const unsigned char* const* halves = nullptr;
};

/// One vector of a row kernel pass as its caller plans it: the lanes' windows start at (x, y) and lie
/// side by side; positions begin .. end - 1 of the caller's list lie among them.
struct RowBlock {
    int x;
    int y;
    int begin;
    int end;
};

/// Lane k of every sum adds its own window's terms one by one in pixel order, each addition rounded to
/// single precision, so each sum is the one a walk over that window alone gives: products of 8-bit
/// values are exact in single precision, so a fused multiply-add adds them as a multiply then an add
/// would; the covariance terms are not exact, and there multiply and add stay apart.
/// vectors: 1 .. 4, and for RowSumsAvx512's ProductsAndSquares up to kMaxCrossRowVectors. Call only at the
/// level's own VectorLevel (see VectorLevel.h).
void RowSumsAvx2(RowSums sums, const RowInput& input, int vectors, float* first, float* second);
void RowSumsAvx512(RowSums sums, const RowInput& input, int vectors, float* first, float* second);
/// The same sums with each pixel's lanes found through input.columns instead of next to the previous pixel.
void RowSumsAvx2Strided(RowSums sums, const RowInput& input, int vectors, float* first, float* second);
void RowSumsAvx512Strided(RowSums sums, const RowInput& input, int vectors, float* first, float* second);

}  // namespace tremova
