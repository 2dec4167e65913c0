// Command ids, menu texts and tooltips of the child view's display commands, for the menus that show them.
#pragma once

/// One display command: id, menu text and tooltip (UTF-8; the logo item has no tooltip).
struct SightCommandRow {
    int id;
    const char* menuText;
    const char* tooltip;
};

enum SightCommandId : int {
    ID_VIEW_ACTUAL_SIZE = 32805,
    ID_VIEW_CENTER = 32807,
    ID_VIEW_DEFAULT = 32808,
    ID_VIEW_FILL_WINDOW = 32809,
    ID_VIEW_ZOOM_IN = 32810,
    ID_VIEW_ZOOM_OUT = 32811,
    ID_VIEW_TOGGLE_LOGO = 32812,
};

/// The seven display commands in menu order, then {0, nullptr, nullptr}.
extern const SightCommandRow SightDisplayCommands[8];

/// What a menu or toolbar shows for a command.
struct SightCommandState {
    bool handled = false;  ///< the id is one of this window's commands
    bool enabled = true;
    bool checked = false;
    const char* text = nullptr;  ///< a replacement menu text (UTF-8), or null to keep the menu's own
};
