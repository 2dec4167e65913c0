// A dockable pane whose whole content is one page.
#pragma once

#include <QDockWidget>

/// The part the page panes share: the page sits on a client widget, shown and disabled, in the
/// application's font, and always covers the pane's client area. Thread: GUI.
class PageDockPane : public QDockWidget {
public:
    /// Fits the page to the pane's client area; nothing before a page is installed.
    void AdjustLayout();

protected:
    explicit PageDockPane(QWidget* parent) : QDockWidget(parent) {}
    /// Makes `client` (the page's parent) the pane's widget and sets the page up.
    void InstallPage(QWidget* client, QWidget* page);
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_page = nullptr;
};
