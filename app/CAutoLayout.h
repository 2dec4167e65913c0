// Keeps the controls of a resizable dialog anchored to its right and bottom edges.
#pragma once

#include <QRect>

class CWindowDelegate;
class QWidget;

/// Use: Attach once the dialog's widgets exist; in its resize handler (a minimised dialog is
/// ignored) call OnSize with the new size, MoveControl per anchored control, then Commit, so the
/// next change is measured from this size. Thread: GUI.
class CAutoLayout {
public:
    enum Flag { MoveDown = 1, MoveRight = 2, Widen = 4, Heighten = 8 };

    CAutoLayout() = default;

    /// `dialog` must not be null; its current rectangle becomes the base size.
    void Attach(QWidget* dialog);
    bool IsBound() const { return m_enabled && m_dialog; }
    /// The pending change against the base size.
    void OnSize(int cx, int cy);
    /// Moves and sizes `control` (a widget of the dialog) by the pending change and the flags,
    /// and raises it above its siblings; nothing when not bound or `control` is null.
    void MoveControl(QWidget* control, int flags);
    /// The same for the dialog's child of that object name.
    void MoveControl(const char* objectName, int flags);
    /// The same for the window a canvas delegate draws into (left alone when it has none); a size
    /// change also goes to the delegate's display rectangle, and the delegate is redrawn in full.
    /// `delegate` must not be null.
    void MoveDelegate(CWindowDelegate* delegate, int flags);
    /// Adds the pending change to the base size.
    void Commit();

    int PendingDx() const { return m_dx; }
    int PendingDy() const { return m_dy; }

private:
    QRect Moved(QRect r, int flags) const;

    QRect m_base;
    bool m_enabled = false;
    QWidget* m_dialog = nullptr;  // borrowed
    int m_dx = 0;
    int m_dy = 0;
};
