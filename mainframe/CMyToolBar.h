// The main window's toolbar class; it adds nothing to the plain toolbar.
#pragma once

#include <QToolBar>

class CMyToolBar : public QToolBar {
    Q_OBJECT
public:
    using QToolBar::QToolBar;
};
