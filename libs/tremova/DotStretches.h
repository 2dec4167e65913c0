// Exact dot products of one template against eight neighbouring windows of a row at once.
#pragma once

#include "RowKernels.h"

#include <cstdint>

namespace tremova {

/// The windows one DotStretch call takes.
constexpr int kStretchWindows = 16;

/// out[c] = the sum of (t - 128) x i over the template pixels that take part, against the window whose
/// top-left pixel is firstWindow + c, for c = 0 .. kStretchWindows - 1, every one of them inside the
/// image. Each template vector is loaded once for all the windows, so a window costs one image load per
/// 8-bit dot product instead of two. shiftedTempl as DotSums takes it. Only when DotSumsAvailable().
void DotStretch(const std::int8_t* shiftedTempl, const unsigned char* firstWindow, const TemplateRun* runs,
                int runCount, std::int64_t* out);

}  // namespace tremova
