// The network parameter dialog "网口通信参数": the TCP free slave's listen address and port.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

/// Edits the public values. The address opens as stored; OK takes only four fields of 0 to 255
/// (IsDottedAddress) and otherwise says so and stays open, so no text ever becomes 0.0.0.0, the
/// any-address. The reconnect box hides for the device kinds 301 to 303. Thread: GUI.
class CDlgTcpipOptions : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTcpipOptions(QWidget* parent = nullptr);
    void OnInitDialog();
    void OnOK();

    QString address;
    int port = 0;
    int reconnect = 0;
    int deviceKind = 0;

    QLineEdit* AddressEdit() const { return m_address; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_address;
    QSpinBox* m_port;
    QCheckBox* m_reconnect;
    bool m_initialised = false;
};
