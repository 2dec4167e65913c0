// The output pane: the log page and the two image strips behind tabs.
#pragma once

#include <QDockWidget>

class CPageInspectImagelist;
class CPageOutput;
class CPageThumbImage;
class QTabWidget;

/// Thread: GUI.
class CPaneOutput : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kPaneId = 149;

    explicit CPaneOutput(QWidget* parent);

    /// Builds the tabs and pages; false (after a qWarning) when one cannot be made.
    bool OnCreate();

    CPageOutput* LogPage() const { return m_logPage; }
    CPageThumbImage* ThumbPage() const { return m_thumbPage; }
    CPageInspectImagelist* InspectImagePage() const { return m_inspectPage; }
    QTabWidget* Tabs() const { return m_tabs; }

private:
    CPageOutput* m_logPage = nullptr;
    CPageThumbImage* m_thumbPage = nullptr;
    CPageInspectImagelist* m_inspectPage = nullptr;
    QTabWidget* m_tabs = nullptr;
};
