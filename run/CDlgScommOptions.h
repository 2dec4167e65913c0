// The serial parameter dialog "串口通信参数": baud rate, data bits, stop bits and parity.
#pragma once

#include <QDialog>

class QComboBox;

/// Edits the four public values; on OK each takes its combo's row value, -1 without a selection.
/// A value the table lacks opens its combo with no selection. Thread: GUI.
class CDlgScommOptions : public QDialog {
    Q_OBJECT
public:
    explicit CDlgScommOptions(QWidget* parent = nullptr);
    /// Fills the combos and selects the rows of the current values.
    void OnInitDialog();
    void OnOK();

    int baudRate = 0;
    int dataBits = 0;
    int stopBits = 0;
    int parity = 0;

    QComboBox* BaudCombo() const { return m_baud; }
    QComboBox* StopBitsCombo() const { return m_stopBits; }
    QComboBox* ParityCombo() const { return m_parity; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* m_baud;
    QComboBox* m_dataBits;
    QComboBox* m_stopBits;
    QComboBox* m_parity;
    bool m_initialised = false;
};
