// Exact dot products of one template against up to sixteen neighbouring windows of a row, or eight windows
// anywhere, at once.
#pragma once

#include "RowKernels.h"

#include <cstdint>

namespace tremova {

/// The most windows one DotStretch call takes.
constexpr int kStretchWindows = 16;

/// The narrowest pass (4, 8 or kStretchWindows windows) that holds `span` neighbouring windows; paired
/// passes (PairsRuns) take at most 8, as their sixteen would run out of registers. Inline: the bounds ask it
/// for every stretch they weigh.
inline int StretchWidth(int span, bool paired)
{
    return span <= 4 ? 4 : (span <= 8 || paired ? 8 : kStretchWindows);
}

/// True when every run has at most 32 pixels, so DotStretch may take two runs a vector.
bool PairsRuns(const TemplateRun* runs, int runCount);

/// out[c] = the sum of (t - 128) x i over the template pixels that take part, against the window whose
/// top-left pixel is firstWindow + c, for c = 0 .. width - 1 (a StretchWidth), every one of them inside
/// the image. Each template vector is loaded once for all the windows, so a window costs one image load per
/// 8-bit dot product instead of two; `paired` (only where PairsRuns) puts two runs in each vector.
/// shiftedTempl as DotSums takes it. imageEnd (null: not known): one past the image's last byte, where the
/// runs lie in rising image order; a stretch whose last run ends 16 bytes or more before it reads past its
/// pieces plainly. Only when DotSumsAvailable().
void DotStretch(const std::int8_t* shiftedTempl, const unsigned char* firstWindow, const TemplateRun* runs,
                int runCount, int width, bool paired, std::int64_t* out, const unsigned char* imageEnd = nullptr);

/// Unpaired stretches take the windows' bytes from two loads by byte shifts (same sums); false keeps them to
/// a load per window. For tests; one thread.
void AllowStretchShifts(bool allowed);

/// out[c] = the sum of (t - 128) x i, as DotStretch forms it, against windows[c] for c < count (1 or 2): any
/// windows inside the image, paired runs only (PairsRuns). Only when DotSumsAvailable().
void DotFew(const std::int8_t* shiftedTempl, const unsigned char* const* windows, int count, const TemplateRun* runs,
            int runCount, std::int64_t* out);

/// The windows one DotGathered call takes.
constexpr int kGatheredWindows = 8;

/// out[c] = the sum of (t - 128) x i, as DotStretch forms it, against windows[c] for c = 0 .. count - 1, count
/// at most kGatheredWindows: any windows inside the image, which share each template vector's load as
/// neighbours do.
void DotGathered(const std::int8_t* shiftedTempl, const unsigned char* const* windows, int count,
                 const TemplateRun* runs, int runCount, bool paired, std::int64_t* out);

}  // namespace tremova
