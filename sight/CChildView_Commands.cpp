// The child view's command routing: display and editing commands by id and the state their menu items show.
#include "CChildView.h"

#include "SightCommands.h"

// Each view command runs its handler and returns true. Any other id goes to OnEditCommand, whose
// result tells the caller whether the id was handled.
bool CChildView::OnCommand(int id)
{
    switch (id) {
    case ID_VIEW_DEFAULT: OnDefaultView(); return true;
    case ID_VIEW_CENTER: OnCenterView(); return true;
    case ID_VIEW_FILL_WINDOW: OnFillWindow(); return true;
    case ID_VIEW_ACTUAL_SIZE: OnActualSize(); return true;
    case ID_VIEW_ZOOM_IN: OnZoomIn(); return true;
    case ID_VIEW_ZOOM_OUT: OnZoomOut(); return true;
    case ID_VIEW_TOGGLE_LOGO: OnToggleLogo(); return true;
    default: return OnEditCommand(id);
    }
}

SightCommandState CChildView::CommandState(int id) const
{
    SightCommandState state;
    switch (id) {
    // The three display-mode items are checkable, and the one that matches DisplayMode() is
    // checked. DisplayMode returns one value, so at most one of them is checked.
    case ID_VIEW_DEFAULT: state.checked = DisplayMode() == 0; state.checkable = true; break;
    case ID_VIEW_CENTER: state.checked = DisplayMode() == 1; state.checkable = true; break;
    case ID_VIEW_FILL_WINDOW: state.checked = DisplayMode() == 3; state.checkable = true; break;
    // The logo item has no check mark. Its caption switches between the hide and show texts
    // according to m_logoShown.
    case ID_VIEW_TOGGLE_LOGO: state.text = m_logoShown ? "隐藏ZIK标识" : "显示ZIK标识"; break;
    case ID_VIEW_ACTUAL_SIZE:
    case ID_VIEW_ZOOM_IN:
    // The actual-size and zoom items keep SightCommandState's default fields and are only marked
    // handled.
    case ID_VIEW_ZOOM_OUT: break;
    // Any unknown id returns the edit state exactly as EditCommandState gives it, including its
    // own handled flag.
    default: return EditCommandState(id);
    }
    state.handled = true;
    return state;
}

int CChildView::OnUpdateCmdUi(int id) const
{
    // For example, an enabled Default item in display mode 0 returns 1|2|4 = 7. An enabled zoom
    // item returns 1.
    constexpr int kEnabled = 1, kHasCheck = 2, kChecked = 4;
    const SightCommandState state = CommandState(id);
    // -1 tells the caller that this view does not handle the id.
    if (!state.handled)
        return -1;
    int bits = state.enabled ? kEnabled : 0;
    if (state.checkable)
        bits |= kHasCheck | (state.checked ? kChecked : 0);
    return bits;
}

QString CChildView::OnUpdateCmdText(int id) const
{
    const SightCommandState state = CommandState(id);
    // Returns an empty QString when the id is unhandled or has no text. Otherwise state.text is
    // read as UTF-8.
    return state.handled && state.text ? QString::fromUtf8(state.text) : QString();
}
