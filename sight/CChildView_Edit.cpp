// The child view's editing commands: tool creation, delete, clear, z-order, marks, lock, positions,
// centre scale, units, the element clipboard and the key-up shortcuts.
#include "CChildView.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "AppMessages.h"
#include "CCanvasWidget.h"
#include "CDlgUnit.h"
#include "CSightView.h"
#include "CUCEditHelper.h"
#include "CUCObj.h"
#include "SightCommandRules.h"
#include "VisionToolKindTable.h"

#include <QKeyEvent>
#include <QMetaObject>

#include <cassert>

namespace {


// Editing means work mode -5 or -1 with RunState at 0. The key-up shortcuts are gated on this.
bool IsEditingMode() { return (WorkMode == -5 || WorkMode == -1) && RunState.load() == 0; }

// Copy and cut begin and end an operation on all three clipboards together, whatever the
// selection's kind. Only the matching clipboard receives the clone.
CUCEditHelper* const kAllClipboards[] = {&ToolClipboard(), &MarkClipboard(), &MeasureClipboard()};

}  // namespace

// Builds a fresh snapshot of the global modes, the view and the three clipboards on every call.
// EvaluateSightCommand judges each command against this snapshot.
SightEditState CChildView::EditState() const
{
    const CSightView& view = *m_sightView;
    SightEditState s;
    s.workMode = WorkMode;
    s.runState = RunState.load();
    s.viewType = view.GetViewType();
    // sightRunning is false when the m_isRunning callback is empty.
    s.sightRunning = m_isRunning && m_isRunning();
    s.editLocked = view.IsEditionLocked();
    s.selectedCount = view.GetUCCount(1);
    s.canvasCount = view.GetUCCount(0);
    s.marksOnTop = view.IsMarksOnTop();
    s.marksHidden = view.IsMarksHidden();
    s.userCursorType = view.GetUserCursorType();
    s.unit = view.GetUnit();
    s.toolClipboardEmpty = ToolClipboard().IsEmpty();
    s.markClipboardEmpty = MarkClipboard().IsEmpty();
    s.measureClipboardEmpty = MeasureClipboard().IsEmpty();
    return s;
}

void CChildView::ApplyWorkMode(int mode, int rulerType) { m_sightView->ApplyWorkMode(mode, rulerType); }

// Asks the main window to set the work mode. If this view's type still differs afterwards, for
// example because there is no receiver, the mode is applied to this sight directly.
void CChildView::RequestWorkMode(int mode, int rulerType)
{
    if (QObject* frame = MainWindowReceiver())
        QMetaObject::invokeMethod(frame, "SetWorkMode", Qt::DirectConnection, Q_ARG(int, mode), Q_ARG(int, rulerType));
    if (m_sightView->GetViewType() != mode)
        ApplyWorkMode(mode, rulerType);  // no main window applied it to the sights
}

// An id is resolved in order: table lookup, tool-creation rows, centre-scale cursor commands, unit
// commands, then the fixed switch. A result of -2 from either lookup means the id is not in that
// group.
bool CChildView::OnEditCommand(int id)
{
    const SightCommandRow* row = FindSightCommand(id);
    if (!row)
        return false;
    if (row->toolKind != 0) {
        OnCreateTool(row->toolKind);
        return true;
    }
    if (const int cursor = CenterScaleCursorType(id); cursor != -2) {
        OnCenterScale(cursor);
        return true;
    }
    if (const int unit = UnitOfCommand(id); unit != -2) {
        OnSetUnit(unit);
        return true;
    }
    switch (id) {
    case ID_UNIT_OTHER: OnUnitOther(); return true;
    case ID_EDIT_COPY_ELEMENT: OnCopy(); return true;
    case ID_EDIT_CUT_ELEMENT: OnCut(); return true;
    case ID_EDIT_PASTE_ELEMENT: OnPaste(); return true;
    case ID_EDIT_DELETE_CURRENT: OnDeleteCurrent(); return true;
    case ID_EDIT_CLEAR_ALL: OnClearAll(); return true;
    case ID_EDIT_ARRAY_COPY: OnArrayCopy(); return true;
    case ID_EDIT_BATCH: OnBatchProcess(); return true;
    case ID_EDIT_BRING_TO_TOP: OnChangeZOrder(0); return true;
    case ID_EDIT_MOVE_UP: OnChangeZOrder(1); return true;
    case ID_EDIT_MOVE_DOWN: OnChangeZOrder(2); return true;
    case ID_EDIT_SEND_TO_BOTTOM: OnChangeZOrder(3); return true;
    case ID_EDIT_MARKS_TO_BOTTOM: OnMarksToBottom(); return true;
    case ID_EDIT_HIDE_MARKS: OnHideMarks(); return true;
    case ID_EDIT_LOCK: OnLockEditing(); return true;
    case ID_EDIT_NORMALIZE: OnNormalizePositions(); return true;
    default: return false;  // the marks are the sight frame's
    }
}

// Mark commands return a default, unhandled state. Every other id is evaluated against a fresh
// EditState.
SightCommandState CChildView::EditCommandState(int id) const
{
    if (IsMarkCommand(id))
        return {};  // the sight frame's commands
    SightCommandState state = EvaluateSightCommand(id, EditState());
    if (id == ID_UNIT_OTHER && state.handled) {
        // The text must outlive this call, so it is kept in the mutable m_otherUnitText and
        // state.text points into it until the next call overwrites it. Units up to 2 get the plain
        // caption. Higher units add the unit's own text in brackets.
        m_otherUnitText = m_sightView->GetUnit() <= 2
                              ? QByteArray("其它单位")
                              : QStringLiteral("其它单位(%1)").arg(QString::fromStdString(m_sightView->GetUE()->GetText(0))).toUtf8();
        state.text = m_otherUnitText.constData();
    }
    return state;
}

CCaliber* CChildView::OnCreateTool(int kind)
{
    // Creating a tool follows the same rule as that tool kind's menu item, which FindToolCommand
    // locates.
    const SightCommandState state = EvaluateSightCommand(FindToolCommand(kind), EditState());
    if (!state.enabled)
        return nullptr;
    // Tools are created in work mode -5, so the mode is switched first when the view is in another
    // one.
    if (m_sightView->GetViewType() != -5)
        RequestWorkMode(-5, -1);
    CCaliber* tool = m_sightView->CreateTool(kind, true);
    if (tool)
        ProjectModified = true;
    return tool;
}

// Searches SightCommandTable linearly until a row with id 0. Returns the first id whose toolKind
// matches, or 0 if none does.
int CChildView::FindToolCommand(int kind)
{
    for (const SightCommandRow* row = SightCommandTable; row->id; ++row)
        if (row->toolKind == kind)
            return row->id;
    return 0;
}

void CChildView::NotifyRemoving(CUCObj* element)
{
    // Sent before each deletion. The view and the element travel as integer parameters. OnClearAll
    // passes null for the element.
    SendAppMessage(m_sightView->GetNotifyWnd(), MsgElementsRemoving, reinterpret_cast<std::intptr_t>(m_sightView.get()),
                   reinterpret_cast<std::intptr_t>(element));
}

// send chooses between SendAppMessage and PostAppMessage. OnClearAll posts, while single-element
// deletes send.
void CChildView::NotifyChanged(bool send)
{
    const auto view = reinterpret_cast<std::intptr_t>(m_sightView.get());
    if (send)
        SendAppMessage(m_sightView->GetNotifyWnd(), MsgSightElementsChanged, view, 0);
    else
        PostAppMessage(m_sightView->GetNotifyWnd(), MsgSightElementsChanged, view, 0);
}

void CChildView::OnDeleteCurrent()
{
    // Runs in a fixed order: announce the removal, delete, mark the project, announce the change,
    // then redraw.
    CUCObj* selected = m_sightView->GetUCAt(0, 1);
    if (!selected)
        return;
    NotifyRemoving(selected);
    m_sightView->DeleteElement(selected);
    ProjectModified = true;
    NotifyChanged(true);
    m_sightView->Refresh(3);
}

void CChildView::OnClearAll()
{
    if (!EvaluateSightCommand(ID_EDIT_CLEAR_ALL, EditState()).enabled)
        return;
    // An empty canvas sends no messages and leaves the project unmarked.
    if (m_sightView->GetUCCount(0) < 1)
        return;
    NotifyRemoving(nullptr);
    m_sightView->RemoveAll(nullptr);
    // After RemoveAll, the lists are cleared by view type: measure and mark lists in type -1, tool
    // and mark lists in type -5. Other types get only RemoveAll.
    const int type = m_sightView->GetViewType();
    if (type == -1)
        m_sightView->ClearLists(SL_MEASURE | SL_MARK);
    else if (type == -5)
        m_sightView->ClearLists(SL_TOOL | SL_MARK);
    ProjectModified = true;
    NotifyChanged(false);
    m_sightView->Refresh(3);
}

void CChildView::OnChangeZOrder(int how)
{
    // how is 0 for top, 1 for up, 2 for down and 3 for bottom, as OnEditCommand maps it. Nothing
    // happens without a selection.
    if (!m_sightView->GetUCAt(0, 1))
        return;
    m_sightView->ChangeZOrder(how);
    ProjectModified = true;
}

void CChildView::OnMarksToBottom()
{
    // Each call flips the marks-on-top flag, and the command's checked state reads that same flag.
    m_sightView->SetMarksOnTop(!m_sightView->IsMarksOnTop());
    ProjectModified = true;
}

void CChildView::OnHideMarks()
{
    m_sightView->HideMarks(!m_sightView->IsMarksHidden());
    ProjectModified = true;
}

void CChildView::OnLockEditing()
{
    m_sightView->SetEditionState(!m_sightView->IsEditionLocked());
    // After the toggle, a locked view of type -2 is switched to work mode -1. The selection is
    // cleared in every case.
    if (m_sightView->IsEditionLocked() && m_sightView->GetViewType() == -2)
        RequestWorkMode(-1, -1);
    m_sightView->SelectAll(0);
    m_sightView->Refresh(3);
}

void CChildView::OnNormalizePositions()
{
    if (!EvaluateSightCommand(ID_EDIT_NORMALIZE, EditState()).enabled)
        return;
    // Only work modes -1 and -5 have lists to keep inside the canvas. Any other mode returns
    // without marking the project.
    if (WorkMode == -1)
        m_sightView->KeepInCanvas(SL_MEASURE | SL_MARK, true);
    else if (WorkMode == -5)
        m_sightView->KeepInCanvas(SL_MARK | SL_TOOL, true);
    else
        return;
    ProjectModified = true;
}

void CChildView::OnCenterScale(int cursorType)
{
    // The cursor type is set only when it changes.
    if (m_sightView->GetUserCursorType() != cursorType)
        m_sightView->SetUserCursorType(cursorType, 1);
}

void CChildView::OnSetUnit(int unit)
{
    if (m_sightView->GetUnit() == unit)
        return;
    m_sightView->SetUnit(unit);
    ProjectModified = true;
}

void CChildView::OnUnitOther()
{
    const int before = m_sightView->GetUnit();
    // The dialog may or may not change the unit, so the project is marked only when GetUnit
    // differs afterwards.
    ShowUnitDialog(m_sightView.get(), this);
    if (m_sightView->GetUnit() != before)
        ProjectModified = true;
}

// --- element clipboard ---

void CChildView::OnCopy()
{
    // Copy leaves the view unchanged, so unlike cut and paste it does not check RunState.
    CUCObj* selected = m_sightView->GetUCAt(0, 1);
    if (!selected)
        return;
    for (CUCEditHelper* clipboard : kAllClipboards)
        clipboard->BeginOperation(0);
    // If no clipboard matches the kind, the operation is still begun and ended on all three, but
    // nothing is added.
    if (CUCEditHelper* clipboard = ClipboardForKind(selected->GetSubclassType()))
        clipboard->AddClone(selected);
    for (CUCEditHelper* clipboard : kAllClipboards)
        clipboard->EndOperation();
}

void CChildView::OnCut()
{
    CUCObj* selected = m_sightView->GetUCAt(0, 1);
    if (!selected || RunState.load() != 0)
        return;
    for (CUCEditHelper* clipboard : kAllClipboards)
        clipboard->BeginOperation(1);
    // The element is deleted only when a clipboard took it, and only after its clone is stored.
    if (CUCEditHelper* clipboard = ClipboardForKind(selected->GetSubclassType())) {
        clipboard->AddClone(selected);
        NotifyRemoving(selected);
        m_sightView->DeleteElement(selected);
        ProjectModified = true;
        NotifyChanged(true);
    }
    for (CUCEditHelper* clipboard : kAllClipboards)
        clipboard->EndOperation();
    m_sightView->Refresh(3);
}

int CChildView::OnPaste()
{
    if (RunState.load() != 0)
        return 0;
    // Work mode -5 pastes tools and -1 pastes measure elements. In both modes, marks are pasted
    // after them. Other modes paste nothing.
    CUCEditHelper* first = WorkMode == -5 ? &ToolClipboard() : WorkMode == -1 ? &MeasureClipboard() : nullptr;
    if (!first || (first->IsEmpty() && MarkClipboard().IsEmpty()))
        return 0;
    // Everything is deselected first, so only the pasted elements end up selected.
    m_sightView->SelectAll(0);
    int added = 0;
    for (CUCEditHelper* clipboard : {first, &MarkClipboard()}) {
        clipboard->BeginOperation(2);
        const int n = clipboard->GetCount();
        for (int i = 0; i < n; ++i) {
            CUCObj* clone = clipboard->GetCloneAt(i);
            assert(clone);
            if (!clone)
                continue;
            // A lone clone gets select state 1, and each of several clones gets 2. For example,
            // three pasted marks all get 2.
            clone->SetSelectState(n == 1 ? 1 : 2);
            if (AddCopyToSight(clone))
                ++added;
        }
        clipboard->EndOperation();
    }
    if (added > 0)
        ProjectModified = true;
    m_sightView->Refresh(3);
    return added;
}

// Adds the copy according to its category. Empty tool and mark names become "tool" and "mark";
// measure names pass unchanged. A copy with no category is destroyed here and false is returned.
bool CChildView::AddCopyToSight(CUCObj* copy)
{
    const QString name = QString::fromStdString(copy->GetName());
    switch (ElementCategoryOf(copy->GetSubclassType())) {
    case EC_TOOL: return m_sightView->AddTool(copy, name.isEmpty() ? QStringLiteral("tool") : name, false, false);
    case EC_MARK: return m_sightView->AddMark(copy, name.isEmpty() ? QStringLiteral("mark") : name, false);
    case EC_MEASURE: return m_sightView->AddMeasureElement(copy, name, false);
    default:
        copy->Destroy(0);
        delete copy;
        return false;
    }
}

// --- keyboard ---

void CChildView::OnKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    const bool control = modifiers & Qt::ControlModifier;
    const bool editing = IsEditingMode();
    const bool selected = m_sightView->GetUCAt(0, 1) != nullptr;
    // Delete needs no Ctrl, but acts only while editing with a selection.
    if (key == Qt::Key_Delete) {
        if (editing && selected)
            OnDeleteCurrent();
        return;
    }
    if (!control)
        return;
    switch (key) {
    case Qt::Key_V:
        if (!editing)
            break;  // in -3 and -4 there is nothing to paste into
        // Pastes elements when the paste rule allows. Otherwise, in work mode -1, Ctrl+V goes to
        // the image command's paste.
        if (EvaluateSightCommand(ID_EDIT_PASTE_ELEMENT, EditState()).enabled)
            OnPaste();
        else if (WorkMode == -1 && m_imageCommand)
            m_imageCommand(ImageCommand::Paste);  // no elements to paste: the clipboard picture
        break;
    case Qt::Key_C:
        if (editing && selected)
            OnCopy();
        else if (!editing && (WorkMode == -3 || WorkMode == -4) && m_imageCommand)
            m_imageCommand(ImageCommand::Copy);
        break;
    case Qt::Key_N:
        // elsewhere the main window's Ctrl+N fired on the press already
        if ((WorkMode == -3 || WorkMode == -4) && m_imageCommand)
            m_imageCommand(ImageCommand::NewSight);
        break;
    case Qt::Key_X:
        // OnCut returns on its own when nothing is selected.
        if (editing)
            OnCut();
        break;
    default: break;
    }
}

bool CChildView::eventFilter(QObject* watched, QEvent* event)
{
    // Only key events on m_canvas are handled. Every event is still passed on to
    // QWidget::eventFilter.
    if (watched == static_cast<QObject*>(m_canvas) && event->type() == QEvent::ShortcutOverride) {
        // in -3/-4 Ctrl+N makes a sight from the pick box on release: the main window's Ctrl+N
        // (a new sight from a camera) must not fire on the press
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_N && (key->modifiers() & Qt::ControlModifier) && (WorkMode == -3 || WorkMode == -4))
            key->accept();
    }
    if (watched == static_cast<QObject*>(m_canvas) && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeated releases are ignored, so holding a key runs its shortcut only once.
        if (!key->isAutoRepeat())
            OnKeyUp(key->key(), key->modifiers());
    }
    return QWidget::eventFilter(watched, event);
}
