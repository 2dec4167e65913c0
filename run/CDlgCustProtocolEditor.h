// The editor of one command list of the custom serial protocol.
#pragma once

#include <QDialog>

class CCustProtocol;
class QTableWidget;

/// A table of the commands of one kind (identifier, name, data type, request, reply; request and
/// reply with the file's escapes). OK replaces that kind's list when every row is valid and the
/// identifiers are unique, otherwise it says why and stays open; Cancel changes nothing.
/// Thread: GUI.
class CDlgCustProtocolEditor : public QDialog {
    Q_OBJECT
public:
    CDlgCustProtocolEditor(int kind, CCustProtocol& protocol, QWidget* parent = nullptr);
    QTableWidget* Table() const { return m_table; }
    void AddRow();
    void RemoveRow();
    /// Applies the table to the protocol; false (with a message) when a row is invalid.
    bool Apply();

private:
    void OnOK();

    int m_kind;
    CCustProtocol& m_protocol;
    QTableWidget* m_table;
};

/// Opens the editor for `kind` (1 read, 2 write commands) on `protocol`; true when it ended with OK.
bool ktrShowCustProtocolEditor(int kind, CCustProtocol& protocol, QWidget* parent = nullptr);
