// The large-image dialog: three handlings and three rotations.
#include "CDlgLargeImage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgLargeImage::CDlgLargeImage(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("超大图像处理"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("图像文件过大，请选择处理方式"), this));
    m_handlings = new QButtonGroup(this);
    const char* const handlings[] = {"直接截取", "等比例缩放到视场", "创建虚拟视场并显示"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(handlings[i]), this);
        m_handlings->addButton(radio, i);
        layout->addWidget(radio);
    }
    m_handlings->button(0)->setChecked(true);
    m_rotations = new QComboBox(this);
    m_rotations->addItems({QStringLiteral("无旋转"), QStringLiteral("左旋90度"), QStringLiteral("右旋转90度")});
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("旋转方式"), m_rotations);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgLargeImage::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CDlgLargeImage::~CDlgLargeImage() = default;

void CDlgLargeImage::Choose(int handling, int rotation)
{
    if (QAbstractButton* radio = m_handlings->button(handling))
        radio->setChecked(true);
    m_rotations->setCurrentIndex(rotation);
}

void CDlgLargeImage::OnOK()
{
    m_handling = std::max(0, m_handlings->checkedId());
    m_rotation = std::max(0, m_rotations->currentIndex());
    accept();
}
