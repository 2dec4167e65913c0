// The eight toolbars of the main window: resource id, title and buttons in order.
#pragma once

#include <vector>

/// One button; commandId 0 marks a separator.
struct ToolbarButton {
    int commandId;
    const char* tooltip;    ///< UTF-8
    const char* icon;       ///< our own icon, file name under res/icons without ".svg"
    const char* themeIcon;  ///< freedesktop theme name preferred over ours, or empty
};

struct ToolbarSpec {
    int resourceId;          ///< also the bar's control id
    int titleStringId;
    const char* title;       ///< UTF-8; shown when the bar floats and in the bar lists
    std::vector<ToolbarButton> buttons;
};

/// The toolbars in creation order: general, edit, run, tools, locating, measure, marks, view.
const std::vector<ToolbarSpec>& MainFrameToolbars();
