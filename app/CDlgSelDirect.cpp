// The folder and file chooser: title and filter by mode, the selection rule and the confirm rule.
#include "CDlgSelDirect.h"

#include "CFileShellTreeCtrl.h"
#include "FolderHelpers.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

// The starting title, which OnInitDialog replaces at the first show once the mode is known.
CDlgSelDirect::CDlgSelDirect(QWidget* parent, int mode) : QDialog(parent), m_mode(mode)
{
    setWindowTitle(QStringLiteral("选择目录"));
    m_tree = new CFileShellTreeCtrl(this);
    m_tree->setObjectName(QStringLiteral("tree1128"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addWidget(buttons);
    resize(480, 360);
    // Only "确定" is wired, and to OnConfirm rather than to the box's accepted signal, so the press
    // closes the dialog only when a path has been chosen.
    connect(ok, &QPushButton::clicked, this, &CDlgSelDirect::OnConfirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &CFileShellTreeCtrl::SelectionChanged, this, &CDlgSelDirect::OnTreeSelChanged);
}

CDlgSelDirect::~CDlgSelDirect() = default;

void CDlgSelDirect::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

// Runs once, whichever comes first: the first show or the first selection change. That way
// `m_mode` may still be changed between construction and exec.
void CDlgSelDirect::OnInitDialog()
{
    if (m_initialised)
        return;
    m_initialised = true;
    QString title = QStringLiteral("选择目录");
    QString filter;
    // Bit 4 is tested before bit 2, so a mode with both, such as 6, gets the video title and
    // filter. Mode 1 sets an empty filter, so the tree lists every file even though only folders
    // can be chosen.
    if (m_mode & 4) {
        title = QStringLiteral("选择视频文件");
        filter = QStringLiteral("avi|mp4|mov");
    } else if (m_mode & 2) {
        title = QStringLiteral("选择图像文件或目录");
        filter = QStringLiteral("bmp|jpg|tif|png");
    }
    m_tree->SetFileFilter(filter);
    setWindowTitle(title);
}

void CDlgSelDirect::OnTreeSelChanged()
{
    OnInitDialog();  // a selection made before the window shows still follows the mode
    // Cleared on every change, so moving to an item the mode refuses leaves nothing to confirm.
    m_path.clear();
    QString path;
    if (!m_tree->GetItemPath(path))
        return;
    const bool file = IsExistingFile(path);
    // Mode 3 takes either an image file or a folder. A file of a listed type passes the filter,
    // and any other path matches neither test.
    if ((m_mode & 2) && file)
        m_path = path;
    if ((m_mode & 1) && IsDirectory(path))
        m_path = path;
    if ((m_mode & 4) && file)
        m_path = path;
}

void CDlgSelDirect::OnConfirm()
{
    // With no chosen path the press does nothing and the dialog stays open.
    if (!m_path.isEmpty())
        accept();
}
