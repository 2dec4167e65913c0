// The sight frame's element operations: the mark commands and what the navigator does to an element.
#include "CChildFrame.h"

#include "AppGlobals.h"
#include "AppMessages.h"
#include "CChildView.h"
#include "CDlgElem2Options.h"
#include "CDlgRename.h"
#include "CDlgToolOptions.h"
#include "CSightView.h"
#include "LineElements.h"
#include "Marks.h"
#include "SightCommandRules.h"
#include "SightRegistry.h"
#include "VisionToolKindTable.h"

#include <memory>

namespace {

// Pairs a mark command id with the base name that OnMarkCommand hands to AddMark for the new mark.
struct MarkRow {
    int id;
    const char* baseName;
};
// The ids here match the cases in MakeMark's switch. An id missing from this table makes
// OnMarkCommand return false, so the command counts as not handled.
const MarkRow kMarkRows[] = {
    {ID_MARK_POINT, "pos"},     {ID_MARK_ARROW, "line"},   {ID_MARK_COMMENT, "comment"}, {ID_MARK_SHAPE, "shape"},
    {ID_MARK_TEXT, "label"},    {ID_MARK_PICTURE, "picbox"}, {ID_MARK_REFER_POS, "rpos"}, {ID_MARK_ZERO_POS, "zpos"},
};

// The style bit that MakeMark clears on a new label; all other style bits are kept.
constexpr int kLabelFrameStyle = 0x80;
// The value MarkCommandState returns for an enabled mark command; OnMarkCommand refuses any other
// value.
constexpr int kUiEnabled = 1;

// A new mark of a command with its preset applied; null for another id.
std::unique_ptr<CUCObj> MakeMark(int id, CSightView* view)
{
    std::unique_ptr<CUCObj> mark;
    switch (id) {
    case ID_MARK_POINT: mark = std::make_unique<CMark>(); break;
    case ID_MARK_ARROW: mark = std::make_unique<CLine>(); break;
    case ID_MARK_COMMENT: mark = std::make_unique<CComment>(); break;
    case ID_MARK_SHAPE: mark = std::make_unique<CShapeEx>(); break;
    case ID_MARK_TEXT: mark = std::make_unique<CLabel>(); break;
    case ID_MARK_PICTURE: mark = std::make_unique<CPicture>(); break;
    case ID_MARK_REFER_POS: mark = std::make_unique<CReferPos>(); break;
    case ID_MARK_ZERO_POS: mark = std::make_unique<CZeroPos>(); break;
    default: return nullptr;
    }
    // Create runs before the presets, so each setter below overrides whatever Create gave the new
    // object.
    mark->Create(view, "", -1, -1);
    // The casts are tried in order and at most one branch runs. A mark that matches none of them
    // keeps Create's defaults.
    if (auto* point = dynamic_cast<CMark*>(mark.get())) {
        point->SetInnerStyle(ZMI_CROSS);
        point->SetOuterStyle(ZMO_CIRCLE);
        point->SetClientRect(10, 10, 23, 23);
        point->SetCentered(true);
    } else if (auto* line = dynamic_cast<CLine*>(mark.get())) {
        // The preset line is horizontal and 58 units long: with end 0 at (100, 40), end 1 becomes
        // (158, 40).
        const __zk_point_ p0 = line->GetEndPoint(0);
        line->SetEndPoint(1, p0.x + 58, p0.y);
    } else if (auto* comment = dynamic_cast<CComment*>(mark.get())) {
        comment->SetCaption("点赞！");
        comment->SetFontSize(12);
    } else if (auto* label = dynamic_cast<CLabel*>(mark.get())) {
        label->SetCaption("点赞！");
        // Clears only the frame bit: a style of 0x83 becomes 0x03.
        label->SetStyle(label->GetStyle() & ~kLabelFrameStyle);
        label->SetFontSize(12);
    }
    return mark;
}

}  // namespace

// Returns true for every id found in kMarkRows, even when the command is refused or the options
// window is cancelled. It returns false only for other ids.
bool CChildFrame::OnMarkCommand(int id)
{
    const MarkRow* row = nullptr;
    // The loop does not break, so with duplicate ids the last row would win. The table's ids are
    // distinct.
    for (const MarkRow& r : kMarkRows)
        if (r.id == id)
            row = &r;
    if (!row)
        return false;
    if (MarkCommandState(id) != kUiEnabled)
        return true;  // a stale menu item: refused
    // MakeMark cannot return null here, because the id was found in kMarkRows and both lists hold
    // the same ids.
    std::unique_ptr<CUCObj> mark = MakeMark(id, m_view);
    // Only a result of 1 keeps the mark. Any other result destroys it, and nothing is added or
    // marked modified.
    if (ktrShowIndicaterOptionWin(mark.get(), 0) != 1) {
        mark->Destroy(0);
        return true;
    }
    // release() gives ownership of the mark to the child view's AddMark.
    m_childView->AddMark(mark.release(), QString::fromUtf8(row->baseName), true);
    ProjectModified = true;
    return true;
}

// Returns -1 for ids that are not mark commands, kUiEnabled when the view type is -1 or -5 and
// editing is not locked, and 0 otherwise.
int CChildFrame::MarkCommandState(int id) const
{
    if (!IsMarkCommand(id))
        return -1;
    const int type = m_view->GetViewType();
    return (type == -1 || type == -5) && !m_view->IsEditionLocked() ? kUiEnabled : 0;
}

void CChildFrame::AddPointElement()
{
    m_childView->AddMeasureElement(new CPointAny, QStringLiteral("point"), false, true, true);
    ProjectModified = true;
}

// --- what the navigator does to an element ---

CUCObj* CChildFrame::FindNavigatorElement(const QString& name, int category) const
{
    // A category with no list bit gives 0, and the lookup is skipped.
    const int listBit = ListBitOfCategory(category);
    return listBit ? m_view->FindElement(listBit, name) : nullptr;  // a stale navigator item finds nothing
}

// Marks the project modified, repaints the whole view, then posts the change notice with the view
// pointer to the view's notify window. The notice is posted, so it is handled after this call
// returns.
void CChildFrame::ElementsEdited()
{
    ProjectModified = true;
    m_view->Refresh(ZRF_FULL);
    PostAppMessage(m_view->GetNotifyWnd(), MsgSightElementsChanged, reinterpret_cast<std::intptr_t>(m_view), 0);
}

void CChildFrame::DuplicateElement(const QString& name, int category)
{
    CUCObj* element = FindNavigatorElement(name, category);
    if (!element)
        return;
    // If Clone fails, nothing is added and the project is not marked modified.
    CUCObj* copy = element->Clone(nullptr);
    if (!copy)
        return;
    // The clone is offered under the original's name. Any category other than tool or mark is
    // added as a measure element.
    const QString wanted = QString::fromStdString(element->GetName());
    switch (category) {
    case EC_TOOL: m_view->AddTool(copy, wanted, false, true); break;
    case EC_MARK: m_view->AddMark(copy, wanted, true); break;
    default: m_view->AddMeasureElement(copy, wanted, true); break;
    }
    ElementsEdited();
}

void CChildFrame::DeleteElement(const QString& name, int category)
{
    if (CUCObj* element = FindNavigatorElement(name, category)) {
        // The same list bit used for the lookup tells the view which list to remove the element
        // from.
        m_view->RemoveElement(element, ListBitOfCategory(category));
        ElementsEdited();
    }
}

void CChildFrame::ToggleElementVisible(const QString& name, int category)
{
    if (CUCObj* element = FindNavigatorElement(name, category)) {
        // Flips visibility. Unlike ElementsEdited, this posts no change notice: it only marks the
        // project modified and repaints.
        element->SetVisible(!element->IsVisible());
        ProjectModified = true;
        m_view->Refresh(ZRF_FULL);
    }
}

// Returns false for an unknown element or a cancelled dialog. On success, marks keep their
// caption, while tools and measures get the new name as their caption too.
bool CChildFrame::RenameElement(const QString& name, int category, QString* newName)
{
    CUCObj* element = FindNavigatorElement(name, category);
    if (!element)
        return false;
    // Mode 0 is used for elements; RenameSight passes 1.
    CDlgRename dialog(m_view, 0, QString::fromStdString(element->GetName()), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const std::string chosen = dialog.Name().toStdString();
    element->SetName(chosen);
    // Called after SetName, so the view works from the new name.
    m_view->InvalidateNames();
    if (category != EC_MARK)
        element->SetCaption(chosen);
    // newName is optional; a null pointer is skipped.
    if (newName)
        *newName = dialog.Name();
    ElementsEdited();
    return true;
}

void CChildFrame::ShowElementOptions(const QString& name, int category)
{
    CUCObj* element = FindNavigatorElement(name, category);
    if (!element)
        return;
    // Tool options go to the child view by message and are allowed while running. Marks and
    // measures open only when not running. Other categories do nothing.
    if (category == EC_TOOL) {
        SendAppMessage(m_childView, MsgShowToolOptions, reinterpret_cast<std::intptr_t>(m_view),
                       reinterpret_cast<std::intptr_t>(element));
    } else if (!IsRunning() && category == EC_MARK) {
        // Only a result of 1 counts as accepted; anything else leaves the project unmodified.
        if (ktrShowIndicaterOptionWin(element, 0) == 1) {
            ProjectModified = true;
            m_view->Refresh(ZRF_FULL);
        }
    } else if (!IsRunning() && category == EC_MEASURE) {
        if (ShowMeasureElementOptions(element, this)) {
            ProjectModified = true;
            m_view->Refresh(ZRF_FULL);
        }
    }
}

void CChildFrame::SelectElement(const QString& name, int category)
{
    CUCObj* element = FindNavigatorElement(name, category);
    // Selection is ignored while running.
    if (!element || IsRunning())
        return;
    // Tools need work mode -5. Marks accept -5 or -1 and otherwise switch to -5. Measures need -1.
    // For example, selecting a mark in mode -3 requests -5.
    const int mode = WorkMode;
    if (category == EC_TOOL && mode != -5)
        m_childView->RequestWorkMode(-5, -1);
    else if (category == EC_MARK && mode != -5 && mode != -1)
        m_childView->RequestWorkMode(-5, -1);
    else if (category == EC_MEASURE && mode != -1)
        m_childView->RequestWorkMode(-1, -1);
    // Clears every selection first, so only this element ends up selected.
    m_view->SelectAll(0);
    element->SetSelectState(1);
    m_view->Refresh(ZRF_FULL);
}

bool CChildFrame::RenameSight(QString* newName)
{
    // Mode 1 is used for the sight; element renames pass 0.
    CDlgRename dialog(m_view, 1, GetSightName(), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Unlike element renames, this posts no change notice.
    SetSightName(dialog.Name());
    ProjectModified = true;
    if (newName)
        *newName = dialog.Name();
    return true;
}

QStringList CChildFrame::OtherSightNames() const
{
    QStringList names;
    SightRegistry* sights = Sights();
    // Checking sights in the loop condition yields an empty list when there is no registry.
    for (int i = 0; sights && i < sights->GetSightCount(); ++i)
        if (sights->GetSight(i) != this)
            names << sights->GetSight(i)->GetSightName();
    return names;
}
