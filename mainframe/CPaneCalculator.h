// A dockable pane that hosts the calculator page; nothing in the program creates it.
#pragma once

#include "PageDockPane.h"

class CPageCalcElem2;

/// Holds a CPageCalcElem2 as a child page (not a window): created shown and disabled, in the
/// application's font, fitted to the pane; focus goes on to the page. Thread: GUI.
class CPaneCalculator : public PageDockPane {
    Q_OBJECT
public:
    explicit CPaneCalculator(QWidget* parent = nullptr);
    ~CPaneCalculator() override;

    /// Creates the page (once; a widget page cannot fail to be made, so this gives true).
    bool OnCreate();
    CPageCalcElem2* Page() const { return m_page; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    CPageCalcElem2* m_page = nullptr;
};
