// The enable and check rules of the sight's editing commands over a snapshot of the sight's state.
#pragma once

#include "SightCommands.h"

/// What the rules read; the child view fills it on the GUI thread before each update.
struct SightEditState {
    int workMode = -5;      ///< the main frame's work mode
    int runState = 0;       ///< 0 idle, 1 monitor run, 2 inspection run
    int viewType = -5;      ///< the sight view's type
    bool sightRunning = false;  ///< the sight frame's camera runs
    bool editLocked = false;
    int selectedCount = 0;  ///< selected objects on the canvas
    int canvasCount = 0;    ///< objects on the canvas
    bool marksOnTop = true;
    bool marksHidden = false;
    int userCursorType = -1;  ///< the centre-scale cursor
    int unit = 0;
    bool toolClipboardEmpty = true;
    bool markClipboardEmpty = true;
    bool measureClipboardEmpty = true;
};

/// The state of a tool-creation, mark, edit, clipboard, centre-scale or unit command; `handled`
/// false for other ids (the display commands are the view's own). The text of "其它..." is left
/// to the caller, which knows the unit's name. Pure.
SightCommandState EvaluateSightCommand(int id, const SightEditState& state);
/// One of the eight mark commands (the sight frame's). Pure.
bool IsMarkCommand(int id);
/// The user cursor type of a centre-scale command, or -2 for another id. Pure.
int CenterScaleCursorType(int id);
/// The unit a fixed unit command chooses, or -2 for another id (33095 opens the unit dialog). Pure.
int UnitOfCommand(int id);
