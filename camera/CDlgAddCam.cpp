// The add-camera dialog: kinds, module and device lists, the image-source tree, the IP-camera register.
#include "CDlgAddCam.h"

#include "CDlgCamVendor.h"
#include "CDlgIpCamOptions.h"
#include "CFileShellTreeCtrl.h"
#include "CameraProfile.h"
#include "FolderHelpers.h"
#include "MessageBoxSeam.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>

namespace {

// The module whose list lines come from the IP-camera register instead of the device list.
const QString kNetgrab = QStringLiteral("Netgrab");
// The number of virtual entries; OnVendorChanged treats only an index below this as the video
// entry.
constexpr int kVirtualKinds = 2;

}  // namespace

// Button ids 0, 1 and 2 are the physical, virtual and smart kinds. The register is loaded before
// the first OnCameraKindChanged, because the Netgrab list reads it.
CDlgAddCam::CDlgAddCam(QWidget* parent, bool newSight) : QDialog(parent), m_newSight(newSight)
{
    setWindowTitle(newSight ? QStringLiteral("新建视场") : QStringLiteral("添加相机"));
    m_kinds = new QButtonGroup(this);
    auto* kindRow = new QHBoxLayout;
    const char* const kindTexts[] = {"实体相机", "虚拟相机", "智能相机"};
    for (int kind = 0; kind < 3; ++kind) {
        auto* radio = new QRadioButton(QString::fromUtf8(kindTexts[kind]), this);
        radio->setObjectName(QStringLiteral("kind%1").arg(kind));
        m_kinds->addButton(radio, kind);
        kindRow->addWidget(radio);
    }
    m_kinds->button(0)->setChecked(true);
    m_comboLabel = new QLabel(QStringLiteral("厂商或类型"), this);
    m_combo = new QComboBox(this);
    m_add = new QPushButton(QStringLiteral("+"), this);
    m_remove = new QPushButton(QStringLiteral("-"), this);
    m_vendor = new QPushButton(QStringLiteral("相机厂商"), this);
    m_list = new QListWidget(this);
    m_tree = new CFileShellTreeCtrl(this);
    m_stack = new QStackedWidget(this);  // the tree lies on the list's place
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_tree);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));

    auto* grid = new QGridLayout(this);
    grid->addLayout(kindRow, 0, 0, 1, 5);
    grid->addWidget(m_comboLabel, 1, 0);
    grid->addWidget(m_combo, 1, 1);
    grid->addWidget(m_add, 1, 2);
    grid->addWidget(m_remove, 1, 3);
    grid->addWidget(m_vendor, 1, 4);
    grid->addWidget(m_stack, 2, 0, 1, 5);
    grid->addWidget(buttons, 3, 0, 1, 5);
    resize(520, 400);

    // idClicked comes only from user clicks. That is why SetCameraKind calls OnCameraKindChanged
    // itself after setChecked.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this] { OnCameraKindChanged(); });
    // Combo changes refill the list; refills done in code block this signal and call
    // OnVendorChanged themselves.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { OnVendorChanged(); });
    connect(m_tree, &CFileShellTreeCtrl::SelectionChanged, this, &CDlgAddCam::OnTreeSelChanged);
    connect(m_add, &QPushButton::clicked, this, &CDlgAddCam::OnAddIpCamera);
    connect(m_remove, &QPushButton::clicked, this, &CDlgAddCam::OnRemoveIpCamera);
    connect(m_vendor, &QPushButton::clicked, this, &CDlgAddCam::OnCameraVendor);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgAddCam::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_register.Load();
    OnCameraKindChanged();
}

CDlgAddCam::~CDlgAddCam()
{
    m_register.Save();  // after OK and after Cancel alike
}

void CDlgAddCam::SetCameraKind(int kind)
{
    // An unknown kind checks nothing, but the refresh still runs for whatever is checked.
    if (QAbstractButton* radio = m_kinds->button(kind))
        radio->setChecked(true);
    OnCameraKindChanged();
}

void CDlgAddCam::ShowIpButtons(bool show)
{
    m_add->setVisible(show);
    m_remove->setVisible(show);
}

void CDlgAddCam::OnCameraKindChanged()
{
    // checkedId is -1 when nothing is checked, which maps to kind 0.
    m_kind = std::max(0, m_kinds->checkedId());
    ShowIpButtons(false);
    {
        const QSignalBlocker block(m_combo);  // one refill, one OnVendorChanged below
        if (m_kind == 0) {
            FillModuleList();
        } else if (m_kind == 1) {
            m_combo->clear();
            m_combo->addItem(QStringLiteral("图像目录"), static_cast<int>(VirtualKind::ImageFolder));
            m_combo->addItem(QStringLiteral("视频文件"), static_cast<int>(VirtualKind::VideoFile));
            m_combo->setCurrentIndex(0);
        }
    }
    // Kind 0 fills the list through OnVendorChanged and kind 2 lists smart cameras. Kind 1 shows
    // the tree and sets the starting folder.
    if (m_kind == 0 || m_kind == 2) {
        m_list->clear();
        if (m_kind == 0)
            OnVendorChanged();
        else
            m_list->addItems(ListSmartCameras());
        m_stack->setCurrentWidget(m_list);
    } else {
        OnVendorChanged();
        m_stack->setCurrentWidget(m_tree);
    }
    // The vendor button is shown only for physical cameras, and the combo is hidden for smart
    // ones.
    m_vendor->setVisible(m_kind == 0);
    m_comboLabel->setVisible(m_kind != 2);
    m_combo->setVisible(m_kind != 2);
}

// Each item's data is a profile index, which ChosenModule maps to a module name. The first entry
// is selected when there is one.
void CDlgAddCam::FillModuleList()
{
    m_combo->clear();
    for (const ModuleListRow& row : ReadModuleList(CameraProfilePath()))
        m_combo->addItem(row.text, row.index);
    if (m_combo->count() > 0)
        m_combo->setCurrentIndex(0);
}

QString CDlgAddCam::ChosenModule() const
{
    if (m_combo->currentIndex() < 0)
        return QString();
    return GetProfileCameraModule(QString(), m_combo->currentData().toInt());
}

void CDlgAddCam::OnVendorChanged()
{
    // An empty combo leaves an empty list.
    if (m_combo->currentIndex() < 0) {
        m_list->clear();
        return;
    }
    ShowIpButtons(false);
    if (m_kind == 0) {
        const QString module = ChosenModule();
        m_list->clear();
        // For Netgrab, list line i shows register record i. OnOK and OnRemoveIpCamera rely on this
        // by using the row as the record index.
        if (module == kNetgrab) {
            ShowIpButtons(true);
            for (int i = 0; i < m_register.Count(); ++i)
                m_list->addItem(m_register.Description(i));  // line i is record i
        } else {
            const QStringList lines = ListModuleDevices(module);
            m_list->addItems(lines);
            // Other modules preselect their first device; the Netgrab list starts with no row
            // chosen.
            if (!lines.isEmpty())
                m_list->setCurrentRow(0);
        }
    } else if (m_kind == 1) {
        // Video needs both the VideoFile data and an index below kVirtualKinds.
        const bool video = m_combo->currentData().toInt() == static_cast<int>(VirtualKind::VideoFile) &&
                           m_combo->currentIndex() < kVirtualKinds;
        // The filter is cleared first; the image-folder entry shows folders only.
        m_tree->SetFileFilter(QString());
        m_tree->SetShowFiles(video);
        if (video)
            m_tree->SetFileFilter(QStringLiteral("avi|mp4|mov"));
        // The source starts at the desktop, or at home when there is none, until a tree selection
        // replaces it.
        m_source = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (!IsDirectory(m_source))
            m_source = QDir::homePath();  // many Linux homes have no desktop folder
    }
}

void CDlgAddCam::OnTreeSelChanged()
{
    // Cleared first, so a path that is neither a folder nor an existing file leaves the source
    // empty, which OnOK refuses.
    m_source.clear();
    QString path;
    if (m_tree->GetItemPath(path) && (IsDirectory(path) || IsExistingFile(path)))
        m_source = path;
}

// Each early return keeps the dialog open. Physical and smart kinds need a chosen row, and virtual
// kinds need a source.
void CDlgAddCam::OnOK()
{
    m_kind = std::max(0, m_kinds->checkedId());
    if (m_kind == 0 || m_kind == 2) {
        const int row = m_list->currentRow();
        if (row < 0)
            return;
        m_source = m_list->item(row)->text();
        if (m_kind == 2) {
            // Smart module numbers are 1-based: row 0 becomes "Smartgrab:1".
            m_module = QStringLiteral("Smartgrab:%1").arg(row + 1);
        } else if (m_combo->currentIndex() >= 0) {
            m_module = ChosenModule();
            if (m_module == kNetgrab) {
                if (row >= m_register.Count())
                    return;
                // For Netgrab the source is the record's link, not its list text.
                m_source = m_register.Link(row);
            }
        }
    } else {
        if (m_source.isEmpty())
            return;
        if (m_combo->currentIndex() >= 0) {
            const bool video = m_combo->currentData().toInt() == static_cast<int>(VirtualKind::VideoFile);
            m_module = video ? QStringLiteral("Reelgrab") : QStringLiteral("Mockgrab");
        }
        // A video source must be an existing file, while an image source may also be a folder.
        if (m_module == QLatin1String("Reelgrab") && !IsExistingFile(m_source))
            return;
    }
    accept();
}

void CDlgAddCam::OnAddIpCamera()
{
    // Checked before the options dialog opens. AddIpCamera still checks Add's result.
    if (m_register.IsFull()) {
        ShowMessage(QStringLiteral("已经达到最大数量！"));
        return;
    }
    CDlgIpCamOptions options(this);
    if (options.exec() == QDialog::Accepted)
        AddIpCamera(options.m_description, options.m_link);
}

bool CDlgAddCam::AddIpCamera(const QString& description, const QString& link)
{
    if (!m_register.Add(description, link)) {
        ShowMessage(QStringLiteral("已经达到最大数量！"));
        return false;
    }
    // Shows the description of the register's last record.
    m_list->addItem(m_register.Description(m_register.Count() - 1));
    return true;
}

void CDlgAddCam::OnRemoveIpCamera()
{
    const int row = m_list->currentRow();
    // Removal applies only to the Netgrab list under the physical kind.
    if (row < 0 || m_kind != 0 || ChosenModule() != kNetgrab)
        return;
    // takeItem hands the item over to the caller, so it is deleted here. Removing the same row
    // from the register keeps line i matched with record i.
    delete m_list->takeItem(row);
    m_register.Remove(row);
}

void CDlgAddCam::OnCameraVendor()
{
    CDlgCamVendor vendor(this);
    if (vendor.exec() == QDialog::Accepted)
        RewriteModuleList(vendor.m_modules);
}

void CDlgAddCam::RewriteModuleList(const QStringList& modules)
{
    // The combo is refilled with its signals blocked, then OnVendorChanged runs once for the new
    // selection.
    WriteVendorProfile(CameraProfilePath(), modules);  // a file that cannot be written is skipped
    {
        const QSignalBlocker block(m_combo);
        FillModuleList();
    }
    OnVendorChanged();
}
