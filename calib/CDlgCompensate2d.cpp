// "检测图像补正": the sight's position compensation: mode, locating tools, tools to move.
#include "CDlgCompensate2d.h"

#include "CSightView.h"
#include "CompensationSetup.h"
#include "MessageBoxSeam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Selects the item whose text matches exactly and case-sensitively. When nothing matches, findText
// gives -1, so the combo ends with no selection instead of keeping its previous one.
void SelectText(QComboBox* combo, const QString& name)
{
    combo->setCurrentIndex(combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Adds the text only when no exact, case-sensitive match is present, so moving the same name twice
// still leaves one entry.
void AddStringIfAbsent(QListWidget* list, const QString& text)
{
    if (list->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        list->addItem(text);
}

}  // namespace

CDlgCompensate2d::CDlgCompensate2d(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("检测图像补正"));
    m_mode = new QComboBox(this);
    m_mode->addItems({QStringLiteral("不补偿"), QStringLiteral("双MARK补偿"), QStringLiteral("单算子补偿")});
    m_mark1 = new QComboBox(this);
    m_mark2 = new QComboBox(this);
    m_alignImage = new QCheckBox(QStringLiteral("图像对齐到算子"), this);
    m_noRotation = new QCheckBox(QStringLiteral("不进行旋转补偿"), this);
    m_available = new QListWidget(this);
    m_moving = new QListWidget(this);
    // Both lists keep themselves sorted, so an added name lands in alphabetical position and the
    // row numbers shift after each insertion.
    m_available->setSortingEnabled(true);
    m_moving->setSortingEnabled(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("类型"), this), 0, 0);
    grid->addWidget(m_mode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("MARK1"), this), 1, 0);
    grid->addWidget(m_mark1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("MARK2"), this), 2, 0);
    grid->addWidget(m_mark2, 2, 1);
    grid->addWidget(m_alignImage, 3, 0, 1, 2);
    grid->addWidget(m_noRotation, 4, 0, 1, 2);
    grid->addWidget(m_available, 0, 2, 6, 1);
    auto* buttons = new QVBoxLayout;
    QPushButton* moves[4];
    const char* texts[4] = {">", ">>", "<", "<<"};
    for (int i = 0; i < 4; ++i) {
        moves[i] = new QPushButton(QString::fromLatin1(texts[i]), this);
        buttons->addWidget(moves[i]);
        // The four move buttons join m_modeDependent, so OnModeChanged greys them out together
        // with the lists when the mode is "不补偿".
        m_modeDependent << moves[i];
    }
    grid->addLayout(buttons, 0, 3, 6, 1);
    grid->addWidget(m_moving, 0, 4, 6, 1);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    grid->addWidget(box, 6, 0, 1, 5);
    // m_mark2 is kept out of this group because OnModeChanged enables it by its own rule: only in
    // mode 1.
    m_modeDependent << m_alignImage << m_mark1 << m_noRotation << m_available << m_moving;

    connect(m_mode, &QComboBox::currentIndexChanged, this, &CDlgCompensate2d::OnModeChanged);
    connect(moves[0], &QPushButton::clicked, this, &CDlgCompensate2d::OnAddTool);
    connect(moves[1], &QPushButton::clicked, this, &CDlgCompensate2d::OnAddAllTools);
    connect(moves[2], &QPushButton::clicked, this, &CDlgCompensate2d::OnRemoveTool);
    connect(moves[3], &QPushButton::clicked, this, &CDlgCompensate2d::OnRemoveAllTools);
    connect(box, &QDialogButtonBox::accepted, this, &CDlgCompensate2d::OnConfirm);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDlgCompensate2d::showEvent(QShowEvent* event)
{
    // Initialisation waits for the show because m_pSight is set by the caller after construction.
    // m_initialised stops a second show from refilling the widgets.
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgCompensate2d::OnInitDialog()
{
    // With no sight, nothing is filled and the flag stays false, so a later show after m_pSight is
    // set still initialises.
    if (m_initialised || !m_pSight)
        return;
    m_initialised = true;
    const CCompensate2dParams& c = m_pSight->GetCompensation();
    // currentIndexChanged is blocked while the stored mode is applied, so OnModeChanged cannot run
    // before the tool lists are filled. It is called explicitly at the end instead.
    const QSignalBlocker block(m_mode);
    // A stored mode outside 0..2 falls back to index 0, "不补偿". For example, a stored 5 shows as 0.
    m_mode->setCurrentIndex(c.mode >= 0 && c.mode <= 2 ? c.mode : 0);
    m_alignImage->setChecked(c.alignImage != 0);
    // The box reads "不进行旋转补偿", so it is checked when the stored rotation is 0.
    m_noRotation->setChecked(c.rotation == 0);
    FillToolLists();
    OnModeChanged();
}

void CDlgCompensate2d::OnModeChanged()
{
    // Index 0 disables every mode-dependent widget. Index 1 enables both combos and refills them
    // with mark tools. Index 2 enables only m_mark1 and fills it from a wider set of tool kinds.
    const int mode = m_mode->currentIndex();
    for (QWidget* w : m_modeDependent)
        w->setEnabled(mode > 0);
    m_mark2->setEnabled(mode == 1);
    // Each mode change clears and refills the combos, restoring the stored names, so a pick made
    // under the other mode is lost.
    if (mode == 1)
        FillMarkCombos();
    else if (mode == 2)
        FillToolCombo();
}

void CDlgCompensate2d::FillMarkCombos()
{
    m_mark1->clear();
    m_mark2->clear();
    // Only tools of subclass type 616 are offered here, and both combos list the same tools.
    for (const auto& tool : m_pSight->GetToolList())
        if (tool->GetSubclassType() == 616) {
            m_mark1->addItem(QString::fromStdString(tool->GetName()));
            m_mark2->addItem(QString::fromStdString(tool->GetName()));
        }
    // A stored name that no longer matches a tool leaves the combo unselected, and OnConfirm then
    // sends an empty name.
    SelectText(m_mark1, m_pSight->GetCompensation().mark1Name);
    SelectText(m_mark2, m_pSight->GetCompensation().mark2Name);
}

void CDlgCompensate2d::FillToolCombo()
{
    m_mark1->clear();
    m_mark2->clear();
    for (const auto& tool : m_pSight->GetToolList()) {
        const int kind = tool->GetSubclassType();
        // Mode 2 accepts subclass types 616, 358 and 359 into m_mark1. m_mark2 stays empty, so
        // OnConfirm sends an empty mark2.
        if (kind == 616 || kind == 358 || kind == 359)
            m_mark1->addItem(QString::fromStdString(tool->GetName()));
    }
    SelectText(m_mark1, m_pSight->GetCompensation().mark1Name);
}

void CDlgCompensate2d::FillToolLists()
{
    m_moving->clear();
    // The moving list starts with the stored names exactly as stored, even names no tool has any
    // more. The available list gets every sight tool not already among them.
    m_moving->addItems(m_pSight->GetCompensation().toolNames);
    m_available->clear();
    for (const auto& tool : m_pSight->GetToolList()) {
        const QString name = QString::fromStdString(tool->GetName());
        if (m_moving->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
            m_available->addItem(name);
    }
}

bool CDlgCompensate2d::IsSightTool(const QString& name) const { return m_pSight->FindElement(4, name) != nullptr; }

void CDlgCompensate2d::MoveItems(QListWidget* from, QListWidget* to, bool all, bool onlySightTools)
{
    // With all false and no current row, nothing moves. A single move uses first = last = row.
    // Moving all on an empty list gives first 0 and last -1, so the loop does not run.
    const int row = from->currentRow();
    if (!all && row < 0)
        return;
    const int first = all ? 0 : row;
    const int last = all ? from->count() - 1 : row;
    for (int i = first; i <= last; ++i) {
        const QString text = from->item(i)->text();
        if (!onlySightTools || IsSightTool(text))  // a deleted tool's name is dropped
            AddStringIfAbsent(to, text);
    }
    if (all) {
        from->clear();
    } else {
        // takeItem hands ownership of the item back, so it is deleted here. The selection stays on
        // the same row or falls back to the new last row. For example, removing row 2 of 3 leaves
        // 2 items and selects row 1.
        delete from->takeItem(row);
        from->setCurrentRow(std::min(row, from->count() - 1));
    }
}

// All four buttons share MoveItems, and only the two removals filter names through IsSightTool.
void CDlgCompensate2d::OnAddTool() { MoveItems(m_available, m_moving, false, false); }
void CDlgCompensate2d::OnAddAllTools() { MoveItems(m_available, m_moving, true, false); }
void CDlgCompensate2d::OnRemoveTool() { MoveItems(m_moving, m_available, false, true); }
void CDlgCompensate2d::OnRemoveAllTools() { MoveItems(m_moving, m_available, true, true); }

void CDlgCompensate2d::OnConfirm()
{
    if (!m_pSight)
        return;
    CompensationChoice choice;
    choice.mode = m_mode->currentIndex();
    // A combo with no selection gives an empty name instead of its edit text.
    choice.mark1 = m_mark1->currentIndex() >= 0 ? m_mark1->currentText() : QString();
    choice.mark2 = m_mark2->currentIndex() >= 0 ? m_mark2->currentText() : QString();
    choice.noRotation = m_noRotation->isChecked();
    choice.alignImage = m_alignImage->isChecked();
    for (int i = 0; i < m_moving->count(); ++i)
        choice.toolsToMove << m_moving->item(i)->text();
    // The copy target is created as a 1x1 RGB image and handed to CopyCurrentFrame. It is
    // destroyed before the result is checked, on both the success and failure paths.
    ZkImage frame = zkCreateImage(RIT_RGB, 1, 1);
    const bool copied = m_pSight->CopyCurrentFrame(frame);
    QString message;
    // StoreCompensation runs only when the frame copy succeeded. A failed copy leaves message
    // empty, so only the general "补正参数不合要求" is shown.
    const bool stored = copied && StoreCompensation(*m_pSight, choice, frame, &message);
    zkDestroyImage(frame);
    if (!stored) {
        if (!message.isEmpty())
            ShowMessage(message);
        // The general message follows any specific one, and the dialog stays open so the choice
        // can be changed and confirmed again.
        ShowMessage(QStringLiteral("补正参数不合要求"));
        return;
    }
    accept();
}
