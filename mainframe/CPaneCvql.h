// A dockable pane that hosts the query page; nothing in the program creates it.
#pragma once

#include "PageDockPane.h"

class CPageCvql;
class ScriptPageHost;

/// Holds a CPageCvql as a child page: created shown and disabled, in the application's font,
/// fitted to the pane's client area. Thread: GUI.
class CPaneCvql : public PageDockPane {
    Q_OBJECT
public:
    /// `host` is borrowed and handed to the page.
    explicit CPaneCvql(ScriptPageHost* host, QWidget* parent = nullptr);
    ~CPaneCvql() override;

    /// Creates the page (once; a widget page cannot fail to be made, so this gives true).
    bool OnCreate();
    CPageCvql* Page() const { return m_page; }

private:
    ScriptPageHost* m_host;
    CPageCvql* m_page = nullptr;
};
