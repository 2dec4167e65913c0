// The calculator window (its page content is still empty).
#include "CPageCalcElem2.h"

CPageCalcElem2::CPageCalcElem2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("calculator"));
    setWindowTitle(QStringLiteral("计算器"));
    setModal(false);
    resize(320, 240);
}

void CPageCalcElem2::ClearAndDisable(bool disable)
{
    setEnabled(!disable);
}
