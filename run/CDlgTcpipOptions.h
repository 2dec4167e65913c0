// The network parameter dialog "网口通信参数": the TCP free slave's listen address and port.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

/// Edits the public values; OK always returns a dotted address. The reconnect box hides for the
/// device kinds 301 to 303. Thread: GUI.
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
