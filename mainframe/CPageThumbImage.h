// The output pane's page of grabbed images: the thumbnail strip of the active sight.
#pragma once

#include <QWidget>

#include <memory>

class CCanvasWidget;
class CNaviImage;

/// Hosts the strip's canvas over its whole client area; from 123 x 67 on, every resize lays the
/// slots out again for the new size. Thread: GUI.
class CPageThumbImage : public QWidget {
    Q_OBJECT
public:
    explicit CPageThumbImage(QWidget* parent = nullptr);
    ~CPageThumbImage() override;

    CNaviImage* Strip() const { return m_strip.get(); }
    CCanvasWidget* Canvas() const { return m_canvas; }
    /// Empties the strip (a monitor run starts).
    void ClearImages();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<CNaviImage> m_strip;
    CCanvasWidget* m_canvas = nullptr;
};
