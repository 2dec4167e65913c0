// A dockable pane that hosts the query page; nothing in the program creates it.
#pragma once

#include <QDockWidget>

class CPageCvql;
class ScriptPageHost;

/// Holds a CPageCvql as a child page: created shown and disabled, in the application's font,
/// fitted to the pane's client area. Thread: GUI.
class CPaneCvql : public QDockWidget {
    Q_OBJECT
public:
    /// `host` is borrowed and handed to the page.
    explicit CPaneCvql(ScriptPageHost* host, QWidget* parent = nullptr);
    ~CPaneCvql() override;

    /// Creates the page (once; a widget page cannot fail to be made, so this gives true).
    bool OnCreate();
    /// Fits the page to the pane's client area; nothing before OnCreate.
    void AdjustLayout();
    CPageCvql* Page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ScriptPageHost* m_host;
    CPageCvql* m_page = nullptr;
};
