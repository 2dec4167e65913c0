// The child view's array copy and batch move or copy of elements.
#include "CChildView.h"

#include "AppGlobals.h"
#include "AppMessages.h"
#include "CDlgArrangeNew.h"
#include "CDlgBatchCCP.h"
#include "CSightView.h"
#include "CUCObj.h"
#include "VisionToolKindTable.h"

#include <memory>

namespace {

// Adds a copy by its kind under a wanted name, at the copy's own place; false (and the copy
// freed) for a kind that belongs to no list or a name that cannot be made unique.
bool AddCopy(CSightView& sight, CUCObj* copy, const QString& name)
{
    const int kind = copy->GetSubclassType();
    if (IsVisionToolKind(kind))
        return sight.AddTool(copy, name, false, false);
    if (IsMarkKind(kind))
        return sight.AddMark(copy, name, false);
    if (IsMeasureElementKind(kind))
        return sight.AddMeasureElement(copy, name, false);
    // None of the three lists took the copy, so it is destroyed and deleted here.
    copy->Destroy(0);
    delete copy;
    return false;
}

}  // namespace

// Opens CDlgArrangeNew on a clone of the selected element and a clone of the current frame. Each
// copy the dialog returns is added under the source element's name. Returns the number of copies
// added.
int CChildView::OnArrayCopy()
{
    CSightView& view = *m_sightView;
    CUCObj* selected = view.GetUCAt(0, 1);
    // The frame is cloned while the lock is held, so the dialog gets its own image rather than the
    // view's current frame.
    view.LockFrame(0);
    ZkImage frame = view.IsFrameFeeded() ? zkCloneImage(view.GetCurFrame()) : nullptr;
    view.UnlockFrame(0);
    // Stops here if nothing is selected, no frame was fed, or RunState is non-zero. zkDestroyImage
    // is called even when frame is null.
    if (!selected || !frame || RunState.load() != 0) {
        zkDestroyImage(frame);
        return 0;
    }
    const QString name = QString::fromStdString(selected->GetName());
    // The dialog works on this clone. Destroy(0) is called on it at the end, before the unique_ptr
    // deletes it.
    std::unique_ptr<CUCObj> source(selected->Clone(nullptr));
    const __zk_rect place = source->GetCurRect();
    int added = 0;
    {
        CDlgArrangeNew dialog(source.get(), frame, this);
        if (dialog.exec() == QDialog::Accepted) {
            for (const auto& copy : dialog.Copies()) {
                const __zk_rect r = copy->GetCurRect();
                // Only the left-top corner is compared. For example, with place at (10,20), a copy
                // at (10,20) is skipped even if its size differs.
                if (r.left == place.left && r.top == place.top)
                    continue;  // it stands where the element itself stays
                // Each dialog copy is cloned again, so the view gets an object that does not
                // depend on the dialog's copies.
                if (CUCObj* clone = copy->Clone(nullptr); clone && AddCopy(view, clone, name))
                    ++added;
            }
            view.Refresh(3);
        }
    }
    source->Destroy(0);
    zkDestroyImage(frame);
    if (added > 0)
        ProjectModified = true;
    return added;
}

// Copies the chosen elements into each chosen other sight. When the operation is 0, it then
// deletes them from this sight, which turns the batch into a move. Returns the number of copies
// added across all targets.
int CChildView::OnBatchProcess()
{
    CSightView& view = *m_sightView;
    // Both directory callbacks must be set: one supplies the sight list, the other looks up each
    // target.
    if (RunState.load() != 0 || view.IsEditionLocked() || !m_sightDirectory.otherSightNames || !m_sightDirectory.findSight)
        return 0;
    CDlgBatchCCP batch(&view, WorkMode, this);
    if (batch.exec() != QDialog::Accepted)
        return 0;
    CDlgSightList sights(m_sightDirectory.otherSightNames(), this);
    if (sights.exec() != QDialog::Accepted)
        return 0;
    int copied = 0;
    for (const QString& sightName : sights.Chosen()) {
        CSightView* target = m_sightDirectory.findSight(sightName);
        // Unknown names and this sight itself are skipped, so elements are never copied back onto
        // their own source.
        if (!target || target == &view)
            continue;
        for (const auto& [name, listBit] : batch.Chosen()) {
            // Each element is looked up again by list bit and name for every target. An element
            // missing from the source adds nothing.
            CUCObj* element = view.FindElement(listBit, name);
            CUCObj* copy = element ? element->Clone(nullptr) : nullptr;
            if (copy && AddCopy(*target, copy, name))
                ++copied;
        }
        target->Refresh(3);
    }
    // Deletion waits until every target has been served, so each target clones from an element
    // that still exists.
    if (batch.Operation() == 0) {
        for (const auto& [name, listBit] : batch.Chosen()) {
            if (CUCObj* element = view.FindElement(listBit, name)) {
                // Each removal is announced before DeleteElement, and the change is sent after
                // each one.
                NotifyRemoving(element);
                view.DeleteElement(element);
                NotifyChanged(true);
            }
        }
        view.Refresh(3);
    }
    // The project is marked modified even when nothing was copied.
    ProjectModified = true;
    return copied;
}
