// The custom serial protocol sub-page: the trigger and result commands, their editors, and a test.
#pragma once

#include "CCustProtocol.h"
#include "DevCommOptions.h"

#include <QWidget>

#include <string>

class QComboBox;
class QLineEdit;

/// Reads devices/custscomm.ptcl when created (a failure says so and leaves the lists empty);
/// SaveOptions writes the four keys and then the protocol file. A file that is there but was
/// refused is never replaced by lists nobody edited; edited ones replace it after it has been
/// renamed to custscomm-refused-<time>.ptcl. Thread: GUI.
class CPageCustomScomm : public QWidget {
    Q_OBJECT
public:
    explicit CPageCustomScomm(QWidget* parent = nullptr);
    void SetTabValues(const SerialRecord* serial, const int* timeoutMs, const int* moduleAddress);
    void LoadOptions();
    /// False (after its message) when the protocol file could not be written; the keys are written.
    bool SaveOptions();
    void RestoreDefaults();
    /// Fills `combo` with the commands of `kind`; nothing is selected afterwards.
    int FillCommandList(int kind, QComboBox* combo);
    void OnEditReadCommands();
    void OnEditWriteCommands();
    void TestCommand();
    bool CheckNumbers(QString* error) const;

    CCustProtocol& Protocol() { return m_protocol; }
    QComboBox* ReadCombo() const { return m_readCommand; }
    QComboBox* WriteCombo() const { return m_writeCommand; }
    QComboBox* TestKindCombo() const { return m_testKind; }
    QLineEdit* TestValueEdit() const { return m_testValue; }
    QString ResultText() const;

private:
    void Show(const CustPageOptions& options);
    CustPageOptions Take() const;

    CCustProtocol m_protocol;
    std::string m_readText;      // the lists as read (or written last), to tell an edit
    bool m_refusedFile = false;  // the file exists but did not read: it must not be lost
    const SerialRecord* m_serial = nullptr;
    const int* m_timeoutMs = nullptr;
    const int* m_moduleAddress = nullptr;
    QComboBox* m_readCommand;
    QComboBox* m_writeCommand;
    QComboBox* m_testKind;
    QLineEdit* m_testValue;
    QLineEdit* m_result;
    QLineEdit* m_triggerAddress;
    QLineEdit* m_resultAddress;
};
