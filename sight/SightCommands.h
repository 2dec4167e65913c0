// Command ids, menu texts, status texts and tooltips of the sight's commands, for the menus that show them.
#pragma once

/// One sight command: id, menu item text, status-bar text and tooltip (UTF-8; null where the
/// command has none), and the vision-tool kind a creation command makes (0 for other commands).
struct SightCommandRow {
    int id;
    const char* menuText;
    const char* statusText;
    const char* tooltip;
    int toolKind;
};

enum SightCommandId : int {
    ID_VIEW_ACTUAL_SIZE = 32805,
    ID_VIEW_CENTER = 32807,
    ID_VIEW_DEFAULT = 32808,
    ID_VIEW_FILL_WINDOW = 32809,
    ID_VIEW_ZOOM_IN = 32810,
    ID_VIEW_ZOOM_OUT = 32811,
    ID_VIEW_TOGGLE_LOGO = 32812,

    ID_CENTER_SCALE_NONE = 32793,
    ID_CENTER_SCALE_HORIZONTAL = 32794,
    ID_CENTER_SCALE_VERTICAL = 32795,
    ID_CENTER_SCALE_BOTH = 32796,

    ID_EDIT_COPY_ELEMENT = 33107,
    ID_EDIT_CUT_ELEMENT = 33327,
    ID_EDIT_PASTE_ELEMENT = 33328,
    ID_EDIT_COPY_SIGHT_IMAGE = 33244,  ///< the sight frame's
    ID_EDIT_DELETE_CURRENT = 33110,
    ID_EDIT_CLEAR_ALL = 33109,
    ID_EDIT_ARRAY_COPY = 33265,
    ID_EDIT_BATCH = 33359,
    ID_EDIT_BRING_TO_TOP = 33220,
    ID_EDIT_MOVE_UP = 33221,
    ID_EDIT_MOVE_DOWN = 33222,
    ID_EDIT_SEND_TO_BOTTOM = 33223,
    ID_EDIT_MARKS_TO_BOTTOM = 33246,
    ID_EDIT_HIDE_MARKS = 33247,
    ID_EDIT_LOCK = 33248,
    ID_EDIT_NORMALIZE = 33361,

    ID_UNIT_PIXEL = 33090,
    ID_UNIT_MILLIMETRE = 33091,
    ID_UNIT_INCH = 33092,
    ID_UNIT_REFERENCE = 33093,
    ID_UNIT_OTHER = 33095,

    ID_MARK_POINT = 33052,
    ID_MARK_ARROW = 33053,
    ID_MARK_TEXT = 33054,
    ID_MARK_COMMENT = 33055,
    ID_MARK_SHAPE = 33056,
    ID_MARK_PICTURE = 33057,
    ID_MARK_ZERO_POS = 33462,
    ID_MARK_REFER_POS = 33463,
};

/// Every command of a sight (its view's and its frame's) in menu order, then a row of zeros: display,
/// centre scale, the 23 tool creations, marks, edit and unit commands.
extern const SightCommandRow SightCommandTable[];
/// One of the seven display commands (the first rows of the table), which are never disabled.
bool IsDisplayCommand(int id);
/// The row of a command id, or nullptr when no sight handles it.
const SightCommandRow* FindSightCommand(int id);

/// What a menu or toolbar shows for a command.
struct SightCommandState {
    bool handled = false;  ///< the id is one of this window's commands
    bool enabled = true;
    bool checked = false;
    bool checkable = false;  ///< the command shows a check mark (`checked` is its value)
    const char* text = nullptr;  ///< a replacement menu text (UTF-8), or null to keep the menu's own
};
