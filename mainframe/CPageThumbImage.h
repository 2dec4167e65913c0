// The output pane's page of grabbed images: the thumbnail strip of the active sight.
#pragma once

#include "StripCanvasHost.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class CCanvasWidget;
class CChildFrame;
class CNaviImage;

/// Hosts the strip's canvas over its whole client area; from 123 x 67 on, every resize lays the
/// slots out again for the new size. Thread: GUI.
class CPageThumbImage : public QWidget {
    Q_OBJECT
public:
    explicit CPageThumbImage(QWidget* parent = nullptr);
    ~CPageThumbImage() override;

    CNaviImage* Strip() const { return m_strip.get(); }
    CCanvasWidget* Canvas() const { return m_host.Canvas(); }
    /// Empties the strip (a monitor run starts).
    void ClearImages();
    /// The sight the context menu's import works for (the main window's active one, or null).
    void SetActiveSightProvider(std::function<CChildFrame*()> provider) { m_activeSight = std::move(provider); }
    /// Command 33416: the strip rebuilt from the sight's saved inspection images. Nothing while a
    /// run is on or without a sight.
    void OnImportImages();
    /// The import for a sight by name; `sight` is kept in the file records only.
    void ImportImages(const QString& sightName, CChildFrame* sight);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<CNaviImage> m_strip;
    StripCanvasHost m_host;  // after the strip: goes first
    std::function<CChildFrame*()> m_activeSight;
};
