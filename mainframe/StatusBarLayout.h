// The nine panes of the main window's status bar and their layout over the client width.
#pragma once

#include <array>
#include <optional>

constexpr int kStatusPaneCount = 9;
/// Panes 1 to 8 have fixed widths that add up to this; pane 0 takes what is left.
constexpr int kStatusFixedWidth = 945;

struct StatusPaneLayout {
    int id;          ///< the pane's id after layout: its index
    int width;       ///< pixels
    bool noBorders;  ///< pane 0 only
};

/// Indicator ids the panes carry before their first layout (0 for pane 0).
constexpr std::array<int, kStatusPaneCount> kStatusIndicatorIds = {0, 112, 113, 114, 115, 116, 117, 118, 119};

/// The indicator text of a pane before anything writes it (UTF-8; empty for pane 0).
const char* StatusIndicatorText(int pane);

/// The pane layout for a client width; nullopt when the width is below 945 (the panes stay as they are).
std::optional<std::array<StatusPaneLayout, kStatusPaneCount>> LayoutStatusPanes(int clientWidth);
