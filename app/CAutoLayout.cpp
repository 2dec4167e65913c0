// The anchoring of dialog controls by the size change.
#include "CAutoLayout.h"

#include "CWindowDelegate.h"

#include <QWidget>

#include <cassert>

void CAutoLayout::Attach(QWidget* dialog)
{
    assert(dialog);
    m_dialog = dialog;
    // The base rectangle starts at 0,0 and holds only the dialog's size, which is what OnSize
    // measures against.
    m_base = QRect(QPoint(0, 0), dialog->size());
    m_enabled = true;
}

void CAutoLayout::OnSize(int cx, int cy)
{
    if (!m_enabled)
        return;
    // For example, with a base of 400×300, OnSize(450, 320) leaves a pending dx of 50 and dy of
    // 20.
    m_dx = cx - m_base.width();
    m_dy = cy - m_base.height();
}

void CAutoLayout::MoveControl(QWidget* control, int flags)
{
    if (!IsBound() || !control)
        return;
    control->setGeometry(Moved(control->geometry(), flags));
    // Raising keeps a moved or widened control from being hidden under a sibling it now overlaps.
    control->raise();
}

void CAutoLayout::MoveDelegate(CWindowDelegate* delegate, int flags)
{
    assert(delegate);
    auto* window = qobject_cast<QWidget*>(delegate->GetBindWnd());
    if (!IsBound() || !window)
        return;
    const QRect r = Moved(window->geometry(), flags);
    window->setGeometry(r);
    window->raise();
    if (flags & (Widen | Heighten))
        delegate->SetDisplayRect(__zk_rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}, 0);  // x, y, w, h
    delegate->Refresh(ZRF_FULL);
}

QRect CAutoLayout::Moved(QRect r, int flags) const
{
    if (flags & MoveDown)
        r.moveTop(r.top() + m_dy);
    if (flags & MoveRight)
        r.moveLeft(r.left() + m_dx);
    if (flags & Widen)
        r.setWidth(r.width() + m_dx);
    if (flags & Heighten)
        r.setHeight(r.height() + m_dy);
    return r;
}

void CAutoLayout::MoveControl(const char* objectName, int flags)
{
    if (IsBound())
        MoveControl(m_dialog->findChild<QWidget*>(QString::fromLatin1(objectName)), flags);
}

void CAutoLayout::Commit()
{
    // Does nothing before Attach, and dx and dy stay 0.
    if (!m_enabled)
        return;
    // Moving right and bottom grows the base by exactly dx and dy. Clearing them afterwards stops
    // a second Commit from adding the same change twice.
    m_base.setRight(m_base.right() + m_dx);
    m_base.setBottom(m_base.bottom() + m_dy);
    m_dx = m_dy = 0;
}
