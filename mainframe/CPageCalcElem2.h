// The calculator window: modeless, created hidden with the main window and shown by its toggle.
#pragma once

#include <QDialog>

/// Thread: GUI.
class CPageCalcElem2 : public QDialog {
    Q_OBJECT
public:
    explicit CPageCalcElem2(QWidget* parent);
    /// True clears the expression and disables the expression edit and readings button (no sight).
    void ClearAndDisable(bool disable);
};
