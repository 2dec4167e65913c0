// Small widget helpers: combo boxes by item data, the colour list, the printer check.
#pragma once

class QComboBox;

/// The int data of the selected item; -1 without a selection. Thread: GUI.
int GetComboItemData(const QComboBox* combo);
/// Clears the selection, then selects the first item whose int data equals `value` (none when no
/// item does).
void SelectComboByItemData(QComboBox* combo, int value);
/// Empties the list, adds every named row of NamedColorTable with its row index as data, and
/// selects item 0.
void FillColorCombo(QComboBox* combo);
/// True when the print system has a default printer; on a machine without any printer that is
/// the PDF file printer, so false only where not even that can be made.
bool IsPrinterInstalled();

/// Shown by the print commands when IsPrinterInstalled is false.
inline constexpr char kNoPrinterText[] = "当前电脑没有安装打印机，无法进行打印 ";
