// Combo-box, colour-list and printer helpers.
#include "WidgetHelpers.h"

#include "NamedColors.h"

#include <QComboBox>
#include "PrintSystem.h"

int GetComboItemData(const QComboBox* combo)
{
    const int index = combo->currentIndex();
    // Item data that is not a number reads as 0 here.
    return index < 0 ? -1 : combo->itemData(index).toInt();
}

void SelectComboByItemData(QComboBox* combo, int value)
{
    // Clearing first means that a value no item carries leaves nothing selected rather than the
    // previous choice.
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i) {
        bool ok = false;
        // The ok check keeps items whose data is missing or not a number, which toInt reads as 0,
        // from matching a value of 0.
        if (combo->itemData(i).toInt(&ok) == value && ok) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void FillColorCombo(QComboBox* combo)
{
    combo->clear();
    for (int row = 0; row < kNamedColorCount; ++row)
        combo->addItem(QString::fromUtf8(NamedColorTable[row].name), row);
    combo->setCurrentIndex(0);
}

bool IsPrinterInstalled() { return !CurrentPrintSystem().DefaultPrinter().isEmpty(); }
