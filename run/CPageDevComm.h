// The options tab "外部控制": the run's external device, its port, timing and result flags, and the
// sub-page of the chosen kind.
#pragma once

#include "DevCommOptions.h"

#include <QWidget>

class CPageCustomScomm;
class CPageModbusRTU;
class CPageTestCustSlave;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// A self-contained page for the Options dialog: LoadOptions when it is built, CheckNumbers before
/// OK, SaveOptions on OK, RestoreDefaults from the dialog's restore button (nothing is written
/// until SaveOptions). Thread: GUI.
class CPageDevComm : public QWidget {
    Q_OBJECT
public:
    explicit CPageDevComm(QWidget* parent = nullptr);
    ~CPageDevComm() override;

    void LoadOptions();
    /// The general keys, then the three sub-pages', then output, edge and module address.
    void SaveOptions();
    void RestoreDefaults();
    /// Whether every number field holds a number; `error` names the first that does not.
    bool CheckNumbers(QString* error) const;

    void OnDeviceTypeChanged();
    void OnPortOptions();
    void OnPortChanged();

    CPageModbusRTU* ModbusPage() const { return m_modbus; }
    CPageCustomScomm* CustomPage() const { return m_custom; }
    CPageTestCustSlave* SlavePage() const { return m_slave; }
    QComboBox* KindCombo() const { return m_kind; }
    QComboBox* PortCombo() const { return m_port; }
    QLabel* PortLabel() const { return m_portLabel; }
    QPushButton* PortButton() const { return m_portButton; }
    QLineEdit* PulseEdit() const { return m_pulse; }
    QLineEdit* TimeoutEdit() const { return m_timeout; }
    QLineEdit* MotionInputEdit() const { return m_motionInput; }
    QWidget* IoBoxes() const { return m_ioBoxes; }
    QCheckBox* OutputBox() const { return m_output; }
    QCheckBox* FallingBox() const { return m_falling; }
    QLineEdit* AddressEdit() const { return m_address; }
    const DevCommOptions& Values() const { return m_values; }

private:
    void ShowValues();
    void TakeValues();

    DevCommOptions m_values;
    QComboBox* m_kind;
    QLabel* m_portLabel;
    QComboBox* m_port;
    QPushButton* m_portButton;
    QLineEdit* m_timeout;
    QLineEdit* m_pulse;
    QLineEdit* m_address;
    QCheckBox* m_output;
    QCheckBox* m_falling;
    QLabel* m_motionLabel;
    QLineEdit* m_motionInput;
    QWidget* m_ioBoxes;
    CPageModbusRTU* m_modbus;
    CPageCustomScomm* m_custom;
    CPageTestCustSlave* m_slave;
};
