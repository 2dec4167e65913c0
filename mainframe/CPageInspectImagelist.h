// The output pane's page of inspection images.
#pragma once

#include "StripCanvasHost.h"

#include <QSize>
#include <QWidget>

#include <memory>

class CCanvasWidget;
class CInspectImageListView;

/// Hosts the inspection strip's canvas; from 123 x 67 on, every change of size lays the slots out
/// again, keeping the newest images that still fit (a hidden tab gets its size late, and the
/// dock area may change it during a run). Thread: GUI.
class CPageInspectImagelist : public QWidget {
    Q_OBJECT
public:
    explicit CPageInspectImagelist(QWidget* parent = nullptr);
    ~CPageInspectImagelist() override;

    CInspectImageListView* Strip() const { return m_strip.get(); }
    CCanvasWidget* Canvas() const { return m_host.Canvas(); }
    /// Empties the strip (an inspection run starts).
    void ClearImages();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplySize(const QSize& size);
    std::unique_ptr<CInspectImageListView> m_strip;
    StripCanvasHost m_host;  // after the strip: goes first
    QSize m_laidOut;
};
