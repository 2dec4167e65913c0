// The Modbus RTU sub-page of the external-control tab: trigger and result addresses, and a test.
#pragma once

#include "DevCommOptions.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

/// Edits the six Modbus keys; "读取" and "写入" try one read or write with the tab's current
/// serial settings on a temporary device and store nothing. Thread: GUI.
class CPageModbusRTU : public QWidget {
    Q_OBJECT
public:
    explicit CPageModbusRTU(QWidget* parent = nullptr);
    /// The tab's records (borrowed; each may be null).
    void SetTabValues(const SerialRecord* serial, const int* timeoutMs, const int* moduleAddress);
    void LoadOptions();
    void SaveOptions();
    void RestoreDefaults();
    void TestRead();
    void TestWrite();
    /// Whether the address and value edits hold numbers; `error` names the first that does not.
    bool CheckNumbers(QString* error) const;
    QString ResultText() const;

    QComboBox* ReadCombo() const { return m_readCode; }
    QComboBox* WriteCombo() const { return m_writeCode; }
    QComboBox* TriggerTypeCombo() const { return m_triggerType; }
    QComboBox* ResultTypeCombo() const { return m_resultType; }
    QLineEdit* TestValueEdit() const { return m_testValue; }
    QLineEdit* TriggerAddressEdit() const { return m_triggerAddress; }

private:
    void Show(const ModbusPageOptions& options);
    ModbusPageOptions Take() const;
    void RunTest(bool write);

    const SerialRecord* m_serial = nullptr;
    const int* m_timeoutMs = nullptr;
    const int* m_moduleAddress = nullptr;
    QComboBox* m_readCode;
    QComboBox* m_writeCode;
    QComboBox* m_triggerType;
    QComboBox* m_resultType;
    QLineEdit* m_triggerAddress;
    QLineEdit* m_resultAddress;
    QLineEdit* m_testValue;
    QLabel* m_result;
};
