// The serial parameter dialog.
#include "CDlgScommOptions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// The value is what goes into the combo's item data and back into the public fields. The caption,
// when present, replaces the number as the shown text.
struct Row {
    int value;
    const char* caption;  // nullptr: the number
};
const Row kBauds[] = {{110, nullptr},    {300, nullptr},    {600, nullptr},    {1200, nullptr},  {2400, nullptr},
                      {4800, nullptr},   {9600, nullptr},   {14400, nullptr},  {19200, nullptr}, {38400, nullptr},
                      {56000, nullptr},  {57600, nullptr},  {115200, nullptr}, {128000, nullptr}, {256000, nullptr}};
const Row kDataBits[] = {{4, nullptr}, {5, nullptr}, {6, nullptr}, {7, nullptr}, {8, nullptr}};
// Stop bits are stored as the codes 0, 1 and 2, and shown as 1, 1.5 and 2.
const Row kStopBits[] = {{0, "1"}, {1, "1.5"}, {2, "2"}};
const Row kParity[] = {{0, "无校验"}, {1, "奇校验"}, {2, "偶校验"}, {3, "标志"}, {4, "空格"}};

// Clears the combo first, so filling it again does not duplicate rows.
template <std::size_t N>
void Fill(QComboBox* combo, const Row (&rows)[N])
{
    combo->clear();
    for (const Row& row : rows)
        combo->addItem(row.caption ? QString::fromUtf8(row.caption) : QString::number(row.value), row.value);
}

// findData gives -1 for a value the table lacks, for example a baud of 1000, which leaves the
// combo with no selection.
void SelectByValue(QComboBox* combo, int value) { combo->setCurrentIndex(combo->findData(value)); }

// -1 with no selection, which OnOK then stores as the value.
int GetSelectedValue(const QComboBox* combo) { return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt(); }

}  // namespace

CDlgScommOptions::CDlgScommOptions(QWidget* parent)
    : QDialog(parent), m_baud(new QComboBox), m_dataBits(new QComboBox), m_stopBits(new QComboBox),
      m_parity(new QComboBox)
{
    setWindowTitle(QStringLiteral("串口通信参数"));
    auto* group = new QGroupBox(QStringLiteral("通信参数"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("波特率"), m_baud);
    form->addRow(QStringLiteral("数据位"), m_dataBits);
    form->addRow(QStringLiteral("停止位"), m_stopBits);
    form->addRow(QStringLiteral("检验位"), m_parity);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgScommOptions::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

void CDlgScommOptions::showEvent(QShowEvent* event)
{
    // Fills the combos only on the first show, so values set on the public fields after
    // construction and before exec are the ones selected. A later show keeps what the user chose.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgScommOptions::OnInitDialog()
{
    m_initialised = true;
    Fill(m_baud, kBauds);
    Fill(m_dataBits, kDataBits);
    Fill(m_stopBits, kStopBits);
    Fill(m_parity, kParity);
    SelectByValue(m_baud, baudRate);
    SelectByValue(m_dataBits, dataBits);
    SelectByValue(m_stopBits, stopBits);
    SelectByValue(m_parity, parity);
}

void CDlgScommOptions::OnOK()
{
    // Copies each combo's data, -1 included, then closes with Accepted.
    baudRate = GetSelectedValue(m_baud);
    dataBits = GetSelectedValue(m_dataBits);
    stopBits = GetSelectedValue(m_stopBits);
    parity = GetSelectedValue(m_parity);
    accept();
}
