// The two scroll bars beside a canvas window that show the frame at 1:1.
#pragma once

#include <QObject>

class CWindowDelegate;
class QScrollBar;
class QWidget;

/// Keeps a horizontal and a vertical bar in step with a canvas view: their ranges run from 0 to
/// the view's scroll ranges for the window's present size (taken again whenever the window
/// changes size, so the last column and row stay reachable after the dialog is laid out, grown or
/// shrunk), a page is the window's size, and moving a bar scrolls the view and redraws it.
/// It is a child of the canvas window and dies with it; the view and the bars must outlive the
/// window. Thread: GUI.
class CanvasScrollBars : public QObject {
    Q_OBJECT
public:
    CanvasScrollBars(CWindowDelegate* view, QWidget* canvas, QScrollBar* horizontal, QScrollBar* vertical);

    /// Fit (view mode 3, both bars disabled) or 1:1 (view mode 0, both bars enabled with fresh
    /// ranges); the view is redrawn.
    void SetFit(bool fit);
    /// Ranges, pages and positions from the view as it is now.
    void UpdateRanges();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnScrolled(int bar, int position);

    CWindowDelegate* m_view;
    QWidget* m_canvas;
    QScrollBar* m_horizontal;
    QScrollBar* m_vertical;
};
