// The About box's texts.
#include "CAboutDlg.h"

#include "AppCommands.h"
#include "AppGlobals.h"
#include "ProfileKeys.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Shown in the read-only "edit1050" box, which gets the most stretch. The text is UTF-8 and is
// decoded by ReadOnlyText.
constexpr char kComponents[] =
    "组件：\n"
    "Qt 6 (界面)\nOpenCV (图像与检测算子)\nLua 5.3 (检测脚本)\nAravis (GigE 相机)\nlibmodbus (Modbus RTU)\n"
    "zbar, libdmtx (条码与二维码)\nTesseract (字符识别)\nlibcurl (邮件)\ndxflib (DXF)\nGLEW, Mesa (3D 绘图)";
constexpr char kSupport[] = "技术支持：请通过帮助菜单的在线教程或下载最新帮助文档获取帮助。";

// The object name lets the box be found with findChild. Because it is read-only, the user can
// select and copy the text but not change it.
QPlainTextEdit* ReadOnlyText(QWidget* parent, const QString& name, const char* text)
{
    auto* edit = new QPlainTextEdit(QString::fromUtf8(text), parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    // AppName is read only here, so changing it later does not change the caption of a box that is
    // already built.
    setWindowTitle(QStringLiteral("关于 %1").arg(AppName));
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    // The label pointer is kept so that ShownVersion can read back exactly the text shown, which
    // VersionText built at construction time.
    m_version = new QLabel(VersionText(), this);
    m_version->setObjectName(QStringLiteral("static1057"));
    auto* line = new QLabel(QStringLiteral("机器视觉检测工作站"), this);
    line->setObjectName(QStringLiteral("static1142"));
    auto* reviewed = new QPushButton(QStringLiteral("已审阅"), this);
    reviewed->setObjectName(QStringLiteral("button1"));
    reviewed->setDefault(true);
    auto* more = new QPushButton(QStringLiteral("更多..."), this);
    more->setObjectName(QStringLiteral("button1009"));
    // The button is built hidden, so its handler, which opens the online manual through
    // OpenWebPage, can only run if something shows the button.
    more->hide();
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(m_version, 0, 1);
    grid->addWidget(line, 1, 1);
    grid->addWidget(reviewed, 0, 2);
    grid->addWidget(more, 1, 2);
    grid->addWidget(ReadOnlyText(this, QStringLiteral("edit1050"), kComponents), 2, 0, 1, 2);
    grid->addWidget(ReadOnlyText(this, QStringLiteral("edit1051"), kSupport), 3, 0, 1, 2);
    // The components box takes three parts of extra height and the support box one part.
    grid->setRowStretch(2, 3);
    grid->setRowStretch(3, 1);
    connect(reviewed, &QPushButton::clicked, this, &QDialog::accept);
    connect(more, &QPushButton::clicked, this,
            [] { AppCommands::OpenWebPage(QString::fromLatin1(ProfileKeys::kOnlineManualUrl)); });
    resize(560, 460);
}

CAboutDlg::~CAboutDlg() = default;

// Reads AppName and AppVersion at each call, so the result follows their current values.
QString CAboutDlg::VersionText() { return QStringLiteral("%1 %2版  让机器自己说不！").arg(AppName, AppVersion); }

QString CAboutDlg::ShownVersion() const { return m_version->text(); }
