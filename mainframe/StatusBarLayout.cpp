// Status-bar pane widths and indicator texts.
#include "StatusBarLayout.h"

namespace {
// Pane 0's entry is a placeholder because its width is computed. The other eight are fixed pixel
// widths.
constexpr std::array<int, kStatusPaneCount> kFixedWidths = {0, 85, 105, 125, 58, 59, 130, 103, 280};
// The build fails if the fixed widths and kStatusFixedWidth drift apart.
static_assert(kFixedWidths[1] + kFixedWidths[2] + kFixedWidths[3] + kFixedWidths[4] + kFixedWidths[5]
                      + kFixedWidths[6] + kFixedWidths[7] + kFixedWidths[8]
                  == kStatusFixedWidth,
              "the fixed panes must add up to the fixed width");
} // namespace

const char* StatusIndicatorText(int pane)
{
    // pane 6 is reserved and pane 8 lies under the link label, so both start blank
    static const char* const texts[kStatusPaneCount] = {
        "", "当前位置", "分辨率", "颜色深度", "当前帧率", "清晰度", "", "当前模式", "",
    };
    return pane >= 0 && pane < kStatusPaneCount ? texts[pane] : "";
}

std::optional<std::array<StatusPaneLayout, kStatusPaneCount>> LayoutStatusPanes(int clientWidth)
{
    // A client narrower than the fixed panes gets no layout at all, rather than a negative width
    // for pane 0.
    if (clientWidth < kStatusFixedWidth)
        return std::nullopt;
    std::array<StatusPaneLayout, kStatusPaneCount> panes{};
    // Pane 0 takes the remainder; a 1200-pixel client leaves it 255 pixels.
    panes[0] = {0, clientWidth - kStatusFixedWidth, true};
    for (int i = 1; i < kStatusPaneCount; ++i)
        panes[i] = {i, kFixedWidths[i], false};
    return panes;
}
