// A dockable pane hosting the query page; nothing in the program creates it yet.
#pragma once

#include <QDockWidget>

class CPageCvql;
class ScriptPageHost;

/// Hosts CPageCvql over the whole of its client area. OnCreate builds the page shown but disabled
/// with the application's regular font, as the pane is meant to be enabled by whoever opens it.
/// Thread: GUI.
class CPaneCvql : public QDockWidget {
    Q_OBJECT
public:
    /// `host` is borrowed and handed to the page.
    CPaneCvql(ScriptPageHost* host, QWidget* parent);

    /// Creates the page; false when it cannot be made.
    bool OnCreate();
    /// Fits the page to the client area (nothing before OnCreate).
    void AdjustLayout();

    CPageCvql* Page() const { return m_page; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScriptPageHost* m_host;
    QWidget* m_client = nullptr;
    CPageCvql* m_page = nullptr;
};
