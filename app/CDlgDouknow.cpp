// The start-up notice's text and its one setting.
#include "CDlgDouknow.h"

#include "ProfileKeys.h"
#include "Settings.h"

#include "NumberText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgDouknow::CDlgDouknow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgDouknow"));
    setWindowTitle(QStringLiteral("重要提示"));
    auto* layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("edit1049"));
    m_text->setReadOnly(true);
    // The stored pieces end lines with CR LF, and these are turned into plain LF for the edit box.
    m_text->setPlainText(QString(NoticeText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    layout->addWidget(m_text);
    auto* row = new QHBoxLayout;
    m_showBox = new QCheckBox(QStringLiteral("运行时显示"), this);
    m_showBox->setObjectName(QStringLiteral("check1037"));
    auto* confirm = new QPushButton(QStringLiteral("我知道了"), this);
    confirm->setObjectName(QStringLiteral("button1"));
    confirm->setDefault(true);
    row->addWidget(m_showBox);
    row->addStretch();
    row->addWidget(confirm);
    layout->addLayout(row);
    connect(confirm, &QPushButton::clicked, this, &CDlgDouknow::OnConfirm);
    resize(640, 480);

    // absent or empty: the box stays as built, unticked
    const QString value = ReadProfileText(ProfileKeys::kShowDouknowNotice);
    if (!value.isEmpty())
        m_showBox->setChecked(NumberText::ParseInt(value.toStdString()) != 0);
}

CDlgDouknow::~CDlgDouknow() = default;

void CDlgDouknow::OnConfirm()
{
    // The value is written before accept, so it is already in the file when exec returns to the
    // caller.
    WriteProfileInt(ProfileKeys::kShowDouknowNotice, m_showBox->isChecked() ? 1 : 0);
    accept();
}

QString CDlgDouknow::NoticeText()
{
    // The pieces are joined in order with nothing added between them. Some end mid-sentence and
    // carry on in the next piece, so line breaks come only from the embedded CR LF.
    static const char* const kPieces[] = {
        "主要功能：\r\n",
        "\r\n1.  自动检测功能： 尺寸测量, 表面缺陷检测, 颜色识别, 读取条码, 定位, 双态/多态识别, 字符识别, 轮廓匹配, "
        "对称性检测等。\r\n",
        "\r\n2.  手动二次元： 直线, 圆, 圆弧, 角度, 点, 圆弧, 多边形等。\r\n",
        "\r\n3.  支持多种检测类型如质量检测，计数等，可以使用Modbus RTU或自定义协议经过串口与外部设备通信。\r\n",
        "\r\n4.  其它功能：视频录制, 标定, 辅助线, 镜头清晰度, 计算器, 导出视场图, 保存检测记录,虚拟相机进行静态图像分析。\r\n",
        "\r\n*************************************************************************",
        "\r\n重要提示:\r\n",
        "\r\n1.  Velto运行在任意WINDOWS主机上。由于不同主机的CPU性能和相机分辨率各异，当使用较多",
        "算子的时候，或检测算子参数设置不当，可能引起处理时间过长，产生类似死机现象，请使用",
        "任务管理器直接强制退出进程后，重新运行。\r\n",
        "\r\n相机分辨率越大，相机越多，检测算子越多, CPU资源耗费越大。\r\n",
        "\r\n2.  由于脚本语言暂时没有执行语法有效性检测，当语句书写错误的时候可能发生崩溃，",
        "请重新运行即可。在检测运行之前，最好先保存修改。\r\n",
    };
    QString text;
    for (const char* piece : kPieces)
        text += QString::fromUtf8(piece);
    return text;
}
