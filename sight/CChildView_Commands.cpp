// The child view's command routing: display commands by id and the state their menu items show.
#include "CChildView.h"

#include "SightCommands.h"

const SightCommandRow SightDisplayCommands[8] = {
    {ID_VIEW_DEFAULT, "默认对齐", "默认视图"},
    {ID_VIEW_CENTER, "居中对齐", "居中显示"},
    {ID_VIEW_FILL_WINDOW, "填充窗口", "填充视图"},
    {ID_VIEW_ACTUAL_SIZE, "实际大小", "实际大小视图"},
    {ID_VIEW_ZOOM_IN, "放大(+)", "放大显示"},
    {ID_VIEW_ZOOM_OUT, "缩小(-)", "缩小显示"},
    {ID_VIEW_TOGGLE_LOGO, "显示ZIK标识", nullptr},
    {0, nullptr, nullptr},
};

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
    default: return false;
    }
}

SightCommandState CChildView::CommandState(int id) const
{
    SightCommandState state;
    switch (id) {
    case ID_VIEW_DEFAULT: state.checked = DisplayMode() == 0; break;
    case ID_VIEW_CENTER: state.checked = DisplayMode() == 1; break;
    case ID_VIEW_FILL_WINDOW: state.checked = DisplayMode() == 3; break;
    case ID_VIEW_TOGGLE_LOGO: state.text = m_logoShown ? "隐藏ZIK标识" : "显示ZIK标识"; break;
    case ID_VIEW_ACTUAL_SIZE:
    case ID_VIEW_ZOOM_IN:
    case ID_VIEW_ZOOM_OUT: break;
    default: return state;
    }
    state.handled = true;
    return state;
}

int CChildView::OnUpdateCmdUi(int id) const
{
    constexpr int kEnabled = 1, kHasCheck = 2, kChecked = 4;
    const SightCommandState state = CommandState(id);
    if (!state.handled)
        return -1;
    const bool alignment = id == ID_VIEW_DEFAULT || id == ID_VIEW_CENTER || id == ID_VIEW_FILL_WINDOW;
    if (!alignment)
        return kEnabled;
    return kEnabled | kHasCheck | (state.checked ? kChecked : 0);
}
