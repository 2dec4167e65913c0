// The free-slave sub-page: the request, reply template and delimiter, and a small test terminal.
#pragma once

#include "DevCommOptions.h"

#include <QWidget>

#include <memory>
#include <string>

class CScommFreeSlave;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

/// The test slave is created closed by CreateSlave; "启动接收" opens it and its receive thread
/// posts MsgSlaveDataReceived here, "发送" sends one line (opening the slave for it when it was
/// closed). SaveOptions closes and deletes the slave. Thread: GUI.
class CPageTestCustSlave : public QWidget {
    Q_OBJECT
public:
    explicit CPageTestCustSlave(QWidget* parent = nullptr);
    ~CPageTestCustSlave() override;
    void LoadOptions();
    void SaveOptions();
    /// Kind 120 a serial slave on the record's port, 302 a TCP slave on the network record; other
    /// kinds none.
    void CreateSlave(int kind, const SerialRecord& serial, const NetworkRecord& network);
    void CloseSlave();
    void OnStartReceive();
    void OnDataReceived();
    void OnSend();
    void OnClear();

    CScommFreeSlave* Slave() const { return m_slave.get(); }
    QCheckBox* ReceiveBox() const { return m_receive; }
    QCheckBox* HexBox() const { return m_hex; }
    QLineEdit* CommandEdit() const { return m_command; }
    QComboBox* DelimiterCombo() const { return m_delimiter; }
    QLineEdit* RequestEdit() const { return m_request; }
    QLineEdit* ResponseEdit() const { return m_response; }
    QString ReceivedText() const;

protected:
    void customEvent(QEvent* event) override;

private:
    std::unique_ptr<CScommFreeSlave> m_slave;
    std::string m_pendingLead;  // a GBK lead byte whose second byte has not come yet
    QCheckBox* m_receive;
    QPlainTextEdit* m_received;
    QLineEdit* m_command;
    QCheckBox* m_hex;
    QLineEdit* m_request;
    QLineEdit* m_response;
    QComboBox* m_delimiter;
};
