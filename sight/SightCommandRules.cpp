// The enable and check rules of the sight's editing commands.
#include "SightCommandRules.h"

namespace {

// Work modes -1 and -5 are the two modes in which editing commands are allowed.
bool EditingMode(int workMode) { return workMode == -1 || workMode == -5; }

SightCommandState Enabled(bool enabled)
{
    SightCommandState state;
    state.handled = true;
    state.enabled = enabled;
    return state;
}

SightCommandState Checked(bool enabled, bool checked)
{
    SightCommandState state = Enabled(enabled);
    state.checkable = true;
    state.checked = checked;
    return state;
}

// Paste needs the idle run state; mode -5 takes tools or marks, mode -1 takes measures or marks,
// and any other mode takes nothing.
bool PasteEnabled(const SightEditState& s)
{
    if (s.runState != 0)
        return false;
    if (s.workMode == -5)
        return !s.toolClipboardEmpty || !s.markClipboardEmpty;
    if (s.workMode == -1)
        return !s.measureClipboardEmpty || !s.markClipboardEmpty;
    return false;
}

}  // namespace

bool IsMarkCommand(int id)
{
    switch (id) {
    case ID_MARK_POINT: case ID_MARK_ARROW: case ID_MARK_TEXT: case ID_MARK_COMMENT:
    case ID_MARK_SHAPE: case ID_MARK_PICTURE: case ID_MARK_ZERO_POS: case ID_MARK_REFER_POS: return true;
    default: return false;
    }
}

int CenterScaleCursorType(int id)
{
    switch (id) {
    case ID_CENTER_SCALE_NONE: return -1;
    case ID_CENTER_SCALE_HORIZONTAL: return 4;
    case ID_CENTER_SCALE_VERTICAL: return 5;
    case ID_CENTER_SCALE_BOTH: return 6;
    default: return -2;
    }
}

int UnitOfCommand(int id)
{
    switch (id) {
    case ID_UNIT_PIXEL: return 0;
    case ID_UNIT_MILLIMETRE: return 1;
    case ID_UNIT_INCH: return 2;
    case ID_UNIT_REFERENCE: return -1;
    default: return -2;
    }
}

SightCommandState EvaluateSightCommand(int id, const SightEditState& s)
{
    const SightCommandRow* row = FindSightCommand(id);
    // An id that is not in the table gives a default-constructed state.
    if (!row)
        return {};
    // Rows with a non-zero tool kind are tool-creation commands; they are tested before the mark,
    // centre-scale and unit rules.
    if (row->toolKind != 0)
        return Enabled(!s.sightRunning && s.viewType != -2 && !s.editLocked);
    if (IsMarkCommand(id))
        return Enabled(EditingMode(s.viewType) && !s.editLocked);
    // For example, ID_CENTER_SCALE_VERTICAL gives 5: it is checked when userCursorType is 5, and
    // enabled in an editing mode unless an inspection run (2) is going on.
    if (const int cursor = CenterScaleCursorType(id); cursor != -2)
        return Checked(EditingMode(s.workMode) && s.runState != 2, s.userCursorType == cursor);
    // The unit commands depend on the view type, not on the work mode.
    const bool unitMode = s.viewType == -1 || s.viewType == -2;
    // For example, ID_UNIT_REFERENCE gives -1 and is checked when s.unit is -1.
    if (const int unit = UnitOfCommand(id); unit != -2)
        return Checked(unitMode, s.unit == unit);
    const bool selected = s.selectedCount > 0, idle = s.runState == 0;
    // Bulk edits need the editing lock off, at least one object on the canvas, the idle state and
    // an editing mode.
    const bool bulkEdit = !s.editLocked && s.canvasCount > 0 && idle && EditingMode(s.workMode);
    switch (id) {
    // Checked for any unit above 2, that is, one not covered by the fixed unit commands.
    case ID_UNIT_OTHER: return Checked(unitMode, s.unit > 2);
    case ID_EDIT_COPY_ELEMENT:
    case ID_EDIT_CUT_ELEMENT: return Enabled(selected && idle);
    case ID_EDIT_PASTE_ELEMENT: return Enabled(PasteEnabled(s));
    case ID_EDIT_DELETE_CURRENT: return Enabled(selected);
    case ID_EDIT_CLEAR_ALL:
    case ID_EDIT_BATCH:
    case ID_EDIT_NORMALIZE: return Enabled(bulkEdit);
    case ID_EDIT_ARRAY_COPY:
    case ID_EDIT_BRING_TO_TOP:
    case ID_EDIT_MOVE_UP:
    case ID_EDIT_MOVE_DOWN:
    case ID_EDIT_SEND_TO_BOTTOM: return Enabled(selected && idle);
    // Always enabled; checked while the marks are not on top.
    case ID_EDIT_MARKS_TO_BOTTOM: return Checked(true, !s.marksOnTop);
    case ID_EDIT_HIDE_MARKS: return Checked(true, s.marksHidden);
    case ID_EDIT_LOCK:
        // Enabled when idle in mode -5, or in mode -1 or -2 unless an inspection run is going on.
        return Checked((idle && s.workMode == -5) || ((s.workMode == -1 || s.workMode == -2) && s.runState != 2),
                       s.editLocked);
    // Every other id, the display commands among them, gives a default state.
    default: return {};
    }
}
