// The canvas window under a page that shows an image strip.
#pragma once

#include <QSize>

class CCanvasWidget;
class CNaviImage;
class QWidget;

/// Creates the strip's canvas over a page, lays the strip out for the page's size and deletes the
/// canvas before the strip it paints. The strip stays the page's. Thread: GUI.
class StripCanvasHost {
public:
    static constexpr int kMinWidth = 123, kMinHeight = 67;

    StripCanvasHost(CNaviImage* strip, QWidget* page, const char* name);
    ~StripCanvasHost();
    StripCanvasHost(const StripCanvasHost&) = delete;
    StripCanvasHost& operator=(const StripCanvasHost&) = delete;

    CCanvasWidget* Canvas() const { return m_canvas; }
    /// The canvas covers the page and the strip takes that size; false (nothing done) without a
    /// canvas or below 123 x 67. The caller then lays the slots out.
    bool Fit(const QSize& size);

private:
    CNaviImage* m_strip;
    CCanvasWidget* m_canvas = nullptr;
};
