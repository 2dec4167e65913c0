// The general page's controls over GeneralOptions, and its clear and export buttons.
#include "CPageGenericOpts.h"

#include "CDlgSelDirect.h"
#include "FolderHelpers.h"
#include "MessageBoxSeam.h"
#include "NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Same naming rule as the other pages: ("check", 1044) gives "check1044", which RestoreDefaults
// looks up.
QString Id(const char* kind, int id) { return QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(id); }

QLineEdit* NumberEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(Id("edit", id));
    return edit;
}

}  // namespace

CPageGenericOpts::CPageGenericOpts(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CPageGenericOpts"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // One widget spans all three columns, two widgets give the second one columns 1 and 2, and
    // three widgets take one column each.
    auto addRow = [&](QWidget* a, QWidget* b = nullptr, QWidget* c = nullptr) {
        grid->addWidget(a, row, 0, 1, b ? 1 : 3);
        if (b)
            grid->addWidget(b, row, 1, 1, c ? 1 : 2);
        if (c)
            grid->addWidget(c, row, 2);
        ++row;
    };
    addRow(AddCheck(1037, "实时检测时保存当前帧到指定目录", &m_options.saveImageWhenInspect));
    addRow(AddCheck(1038, "开始检测时，自动清空原有图像", &m_options.removeAllImageAsStart));
    // The path edits are made with the same helper as the number fields but are checked by
    // nothing; their text is taken as it is.
    m_logImagePath = NumberEdit(this, 1133);
    auto* logFolder = new QPushButton(QStringLiteral("..."), this);
    logFolder->setObjectName(Id("button", 1004));
    addRow(new QLabel(QStringLiteral("检测图保存目录"), this), m_logImagePath, logFolder);
    addRow(AddCheck(1361, "开启语音提醒", &m_options.enableAudioReminder));
    addRow(AddCheck(1039, "仅保存缺陷图", &m_options.saveDefectImageOnly));
    addRow(AddCheck(1360, "保存记录到指定目录", &m_options.saveRecord));
    m_recordPath = NumberEdit(this, 1359);
    auto* recordFolder = new QPushButton(QStringLiteral("..."), this);
    recordFolder->setObjectName(Id("button", 1007));
    addRow(new QLabel(QString(), this), m_recordPath, recordFolder);
    addRow(AddCheck(1358, "每条记录保存为一个文件", &m_options.oneFilePerRecord));
    addRow(AddCheck(1040, "正常关闭时，记住功能窗口显示状态", &m_options.saveLogWinsPos));
    addRow(AddCheck(1041, "单视场运行", &m_options.singleSightRun));
    addRow(AddCheck(1042, "保存当前相机参数", &m_options.saveCameraParams));
    // The list index is the stored format code: 0 JPG, 1 BMP, 2 PNG, 3 TIFF.
    m_imageFormat = new QComboBox(this);
    m_imageFormat->setObjectName(Id("combo", 1139));
    m_imageFormat->addItems({QStringLiteral("JPG文件"), QStringLiteral("BMP文件"), QStringLiteral("PNG文件"),
                             QStringLiteral("TIFF文件")});
    addRow(new QLabel(QStringLiteral("图像格式"), this), m_imageFormat);
    m_maxImageSize = NumberEdit(this, 1134);
    addRow(new QLabel(QStringLiteral("最大存储空间"), this), m_maxImageSize, new QLabel(QStringLiteral("GB"), this));
    addRow(AddCheck(1043, "激活startup事件", &m_options.activateStartupEvent));
    m_maxImageCount = NumberEdit(this, 1135);
    addRow(new QLabel(QStringLiteral("最多图片数"), this), m_maxImageCount);
    addRow(AddCheck(1044, "检测时，仅显示当前帧", &m_options.showCurrentFrameOnly));
    addRow(AddCheck(1045, "外接TRV平台时，自动刷新TRV脚本", &m_options.autoLoadTrvScript));
    addRow(AddCheck(1363, "检测时输出屏幕拷贝图", &m_options.copySightWindowForLog));
    auto* clear = new QPushButton(QStringLiteral("清空"), this);
    clear->setObjectName(Id("button", 1005));
    auto* exportImages = new QPushButton(QStringLiteral("导出"), this);
    exportImages->setObjectName(Id("button", 1006));
    addRow(new QLabel(QString(), this), clear, exportImages);
    grid->setRowStretch(row, 1);

    connect(logFolder, &QPushButton::clicked, this, [this] { OnChooseFolder(m_logImagePath); });
    connect(recordFolder, &QPushButton::clicked, this, [this] { OnChooseFolder(m_recordPath); });
    connect(clear, &QPushButton::clicked, this, &CPageGenericOpts::OnClearImages);
    connect(exportImages, &QPushButton::clicked, this, &CPageGenericOpts::OnExportImages);

    // Loaded after every check box is bound, so ShowValues sets all of them.
    m_options.Load();
    ShowValues();
}

QCheckBox* CPageGenericOpts::AddCheck(int id, const char* caption, int* member)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), this);
    box->setObjectName(Id("check", id));
    // Bound by pointer into m_options. TakeValues writes 1 or 0 back, so any other nonzero stored
    // value becomes 1 after a save.
    m_checks.emplace_back(box, member);
    return box;
}

void CPageGenericOpts::ShowValues()
{
    for (const auto& [box, member] : m_checks)
        box->setChecked(*member != 0);
    m_logImagePath->setText(m_options.logImagePath);
    m_recordPath->setText(m_options.recordPath);
    // A stored format outside 0 to 3 leaves no selection, and TakeValues then stores -1.
    m_imageFormat->setCurrentIndex(m_options.logImageFormat >= 0 && m_options.logImageFormat < 4
                                       ? m_options.logImageFormat : -1);
    // "%g" drops trailing zeros, so 2.5 shows as "2.5" and 100.0 as "100".
    m_maxImageSize->setText(QString::fromStdString(NumberText::FormatDouble("%g", m_options.maxImageSize)));
    m_maxImageCount->setText(QString::number(m_options.maxImageCount));
}

void CPageGenericOpts::TakeValues()
{
    for (const auto& [box, member] : m_checks)
        *member = box->isChecked() ? 1 : 0;
    m_options.logImagePath = m_logImagePath->text();
    m_options.recordPath = m_recordPath->text();
    m_options.logImageFormat = m_imageFormat->currentIndex();
    // Unparsable text keeps the previous value. On OK, CheckFields has already refused it.
    if (const auto size = ParseNumberField(m_maxImageSize->text()))
        m_options.maxImageSize = *size;
    if (const auto count = ParseIntegerField(m_maxImageCount->text()))
        m_options.maxImageCount = *count;
}

std::optional<OptionsFieldError> CPageGenericOpts::CheckFields() const
{
    // Checked in on-screen order, size before count, so with both bad the prompt points at the
    // size field.
    if (!ParseNumberField(m_maxImageSize->text()))
        return OptionsFieldError{m_maxImageSize->objectName(), QString::fromUtf8(kNotANumberText)};
    if (!ParseIntegerField(m_maxImageCount->text()))
        return OptionsFieldError{m_maxImageCount->objectName(), QString::fromUtf8(kNotAnIntegerText)};
    return std::nullopt;
}

void CPageGenericOpts::SaveOptions()
{
    TakeValues();
    m_options.Save();
    ShowValues();  // the trimmed folders and the capped count
}

void CPageGenericOpts::RestoreDefaults()
{
    // Read from the check box as shown, not from m_options, so an unsaved tick survives the
    // restore. The box exists because the constructor made it through AddCheck.
    const bool currentFrameOnly = findChild<QCheckBox*>(Id("check", 1044))->isChecked();
    m_options.RestoreDefaults();
    m_options.showCurrentFrameOnly = currentFrameOnly ? 1 : 0;  // the restore leaves this one
    ShowValues();
}

void CPageGenericOpts::OnChooseFolder(QLineEdit* edit)
{
    // The default mode, so only a folder can be chosen; on cancel the edit keeps its text.
    CDlgSelDirect chooser(this);
    if (chooser.exec() == QDialog::Accepted)
        edit->setText(chooser.GetPath());
}

void CPageGenericOpts::OnClearImages()
{
    if (ShowMessage(QStringLiteral("该操作将不可恢复，确定要清空以前的检测图像记录文件吗?"), MsgButtons::YesNo,
                    MsgIcon::Warning, QStringLiteral("警告")) != MsgAnswer::Yes)
        return;
    // the folder is the user's: only the image types go, as saved, not as edited here
    const QString folder = GetLogImageFolder();
    // One pattern per listed extension. "*.tif" is the pattern, so no "*.tiff" pattern is passed.
    for (const char* extension : {"jpg", "bmp", "png", "tif"})
        DeleteFiles(folder, QStringLiteral("*.") + QLatin1String(extension));
}

void CPageGenericOpts::OnExportImages()
{
    CDlgSelDirect chooser(this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    const QString source = GetLogImageFolder();
    // Canonical paths resolve links and ".." parts, so the same folder reached another way is
    // still refused. For a folder that does not exist the canonical path is empty and cannot match
    // the chosen one.
    if (QFileInfo(chooser.GetPath()).canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
        ShowMessage(QStringLiteral("不能导出到检测图保存目录本身"), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    CopyLogImages(source, chooser.GetPath(), QString());
}
