// The image view: a window delegate with a pixel bar and a user cursor over the image.
#pragma once

#include "CWindowDelegate.h"

#include <string>

/// User cursor types (`SetUserCursorType`): -1 none, 4 horizontal centre line, 5 vertical,
/// 6 both.
enum ZkUserCursor : int { ZUC_NONE = -1, ZUC_HORIZONTAL = 4, ZUC_VERTICAL = 5, ZUC_BOTH = 6 };

/// Adds the pixel bar (a caption strip at the top of the view: type 1 text, 2 empty) and the
/// centre-scale cursor to the window delegate. Thread: the UI thread.
class CRealView : public CWindowDelegate {
public:
    void Refresh(int type) override;
    void Render(ZkPainter& painter) override;

    void SetPixelBarColor(__zk_rgba_ color, int redraw);
    void SetPixelBarVisible(int visible, int redraw);
    bool IsPixelBarVisible() const { return m_pixelBarVisible; }
    void SetPixelBarType(int type);
    int GetPixelBarType() const { return m_pixelBarType; }
    void SetPixelBarText(const std::string& text);
    const std::string& GetPixelBarText() const { return m_pixelBarText; }
    /// Text size in screen pixels; below 1 counts as 1.
    void SetPixelBarFontSize(int size) { m_pixelBarFontSize = size < 1 ? 1 : size; }
    int GetPixelBarFontSize() const { return m_pixelBarFontSize; }
    void SetUserCursorType(int type, int redraw);
    int GetUserCursorType() const { return m_cursorType; }
    void SetUserCursorColor(__zk_rgba_ color, int redraw);

protected:
    /// Overlays above the canvas objects.
    void RenderOverlays(ZkPainter& painter);

    __zk_rgba_ m_pixelBarColor{255, 0, 0, 0};
    bool m_pixelBarVisible = false;
    int m_pixelBarType = 1;
    std::string m_pixelBarText;
    int m_pixelBarFontSize = 14;
    int m_cursorType = ZUC_NONE;
    __zk_rgba_ m_cursorColor{255, 0, 0, 0};
};
