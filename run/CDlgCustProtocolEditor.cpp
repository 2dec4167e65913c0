// The custom protocol's command editor.
#include "CDlgCustProtocolEditor.h"

#include "CCustProtocol.h"
#include "MessageBoxSeam.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column order of the table; every cells array below must follow it, and kColumns is both the
// table's width and the bound of the per-cell loops.
enum Column { kId, kName, kType, kRequest, kReply, kColumns };

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// One row per stored command of `kind`. Request and reply go through CustEscape so that control
// bytes show as editable escape text; Apply turns them back with CustUnescape.
CDlgCustProtocolEditor::CDlgCustProtocolEditor(int kind, CCustProtocol& protocol, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_protocol(protocol), m_table(new QTableWidget(0, kColumns))
{
    setWindowTitle(kind == kCustReadCommand ? QStringLiteral("自定义读指令") : QStringLiteral("自定义写指令"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("标识"), QStringLiteral("名称"), QStringLiteral("数据类型"),
                                        QStringLiteral("请求"), QStringLiteral("应答")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < protocol.GetCmdCount(kind); ++i) {
        const CustScommCmd* c = protocol.GetCmdAt(kind, i);
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        const QString cells[] = {QString::number(c->id), Text(c->name), QString::number(c->dataType),
                                 Text(CustEscape(c->request)), Text(CustEscape(c->reply))};
        for (int col = 0; col < kColumns; ++col) m_table->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
    auto* add = new QPushButton(QStringLiteral("添加"));
    auto* remove = new QPushButton(QStringLiteral("删除"));
    connect(add, &QPushButton::clicked, this, &CDlgCustProtocolEditor::AddRow);
    connect(remove, &QPushButton::clicked, this, &CDlgCustProtocolEditor::RemoveRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCustProtocolEditor::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(row);
    resize(720, 360);
}

// The new identifier is one above the largest found both in the protocol's commands and in the
// table's rows, and at least 1. For example, stored identifiers 1 and 2 with a table row of 7 give
// 8. Id text that is not a number reads as 0 and so adds only the floor of 1.
void CDlgCustProtocolEditor::AddRow()
{
    int next = 1;
    for (const CustScommCmd& c : m_protocol.Commands()) next = std::max(next, c.id + 1);
    for (int r = 0; r < m_table->rowCount(); ++r)
        if (QTableWidgetItem* item = m_table->item(r, kId)) next = std::max(next, item->text().toInt() + 1);
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // A read command gets the reply {value}\r by default, in escaped form; a write command gets no
    // reply.
    const QString cells[] = {QString::number(next), QStringLiteral("指令%1").arg(next), QStringLiteral("0"),
                             QString(), m_kind == kCustReadCommand ? QStringLiteral("{value}\\r") : QString()};
    for (int col = 0; col < kColumns; ++col) m_table->setItem(row, col, new QTableWidgetItem(cells[col]));
    m_table->setCurrentCell(row, kRequest);
}

void CDlgCustProtocolEditor::RemoveRow()
{
    // Does nothing when no row is current.
    if (m_table->currentRow() >= 0) m_table->removeRow(m_table->currentRow());
}

// Builds the whole list before touching the protocol, so a bad row leaves the protocol as it was.
// Only SetCommands changes it, and it may still refuse the list with its own error text.
bool CDlgCustProtocolEditor::Apply()
{
    std::vector<CustScommCmd> commands;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        // A cell without an item reads as empty text, so an empty id or type fails toInt below.
        auto cell = [&](int col) { return m_table->item(r, col) ? m_table->item(r, col)->text() : QString(); };
        CustScommCmd c;
        c.kind = m_kind;
        bool idOk = false, typeOk = false;
        // Trimmed first, so " 3 " is accepted as 3.
        c.id = cell(kId).trimmed().toInt(&idOk);
        c.dataType = cell(kType).trimmed().toInt(&typeOk);
        c.name = cell(kName).simplified().toStdString();  // no tab or line break may reach the file
        const bool escapesOk = CustUnescape(cell(kRequest).toStdString(), &c.request) &&
                               CustUnescape(cell(kReply).toStdString(), &c.reply);
        if (!idOk || !typeOk || !escapesOk) {
            // The row number shown is 1-based, for the user.
            ShowMessage(QStringLiteral("第%1行指令格式错误").arg(r + 1), MsgButtons::Ok, MsgIcon::Warning);
            return false;
        }
        commands.push_back(c);
    }
    std::string error;
    if (!m_protocol.SetCommands(m_kind, commands, &error)) {
        ShowMessage(QStringLiteral("指令无效: %1").arg(Text(error)), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    return true;
}

void CDlgCustProtocolEditor::OnOK()
{
    // Closes only when Apply succeeded; otherwise the dialog stays open with the user's table
    // intact.
    if (Apply()) accept();
}

// Modal. On OK the protocol has already been changed in place by Apply; Cancel leaves it
// untouched.
bool ktrShowCustProtocolEditor(int kind, CCustProtocol& protocol, QWidget* parent)
{
    CDlgCustProtocolEditor editor(kind, protocol, parent);
    return editor.exec() == QDialog::Accepted;
}
