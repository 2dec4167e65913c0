// The appearance dialog of a manual measuring element.
#include "CDlgElem2Options.h"

#include "CAreaCal.h"
#include "CUCObj.h"
#include "MeasureCalc.h"
#include "VisionToolKindTable.h"
#include "ZkGaugeCommon.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The display style uses the 2 and 4 bits of the gauge's appearance style. The fill style uses
// kNoFill for "无填充" and one bit per fill pattern otherwise.
constexpr int kShowReading = 2, kShowDimension = 4, kNoFill = 9;

QComboBox* Combo(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const char* item : items)
        box->addItem(QString::fromUtf8(item));
    return box;
}

void Paint(QPushButton* button, __zk_rgba_ c)
{
    button->setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3)").arg(c.red).arg(c.green).arg(c.blue));
}

// Reading wins when both bits are set, so style 6 maps to index 1. When neither bit is set, the
// index is 0, "仅显示控件".
int StyleIndex(int style) { return (style & kShowReading) ? 1 : (style & kShowDimension) ? 2 : 0; }

// The lowest of the four low bits that is set chooses the pattern: bit 0 gives index 1, "实心", up
// to bit 3, index 4, "十字格". For example, 6 gives index 2, "点格". A value with none of these bits
// set gives 0.
int FillIndex(int displayStyle)
{
    if (displayStyle <= 0 || displayStyle == kNoFill)
        return 0;
    for (int i = 0; i < 4; ++i)
        if (displayStyle & (1 << i))
            return i + 1;
    return 0;
}

}  // namespace

CDlgElem2Options::CDlgElem2Options(CUCObj* element, QWidget* parent) : QDialog(parent), m_element(element)
{
    setWindowTitle(QString::fromUtf8("手工二次元参数"));
    m_style = Combo(this, "style", {"仅显示控件", "显示测量信息", "显示尺寸标注"});
    m_lineType = Combo(this, "lineType", {"实线", "虚线", "点划线", "双点划线"});
    m_fillStyle = Combo(this, "fillStyle", {"无填充", "实心", "点格", "斜线", "十字格"});
    m_borderButton = new QPushButton(this);
    m_fillButton = new QPushButton(this);
    // Each button edits only its own colour member. The element itself is written in OnConfirm
    // alone, so Cancel leaves it untouched.
    connect(m_borderButton, &QPushButton::clicked, this, [this] { ChooseColor(&m_border, m_borderButton); });
    connect(m_fillButton, &QPushButton::clicked, this, [this] { ChooseColor(&m_fill, m_fillButton); });
    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("显示样式"), m_style);
    form->addRow(QString::fromUtf8("二次元颜色"), m_borderButton);
    form->addRow(QString::fromUtf8("线形"), m_lineType);
    if (element) {
        // Fill is read and written only when the element is in the area family and is also a
        // CAreaCal. Both checks must pass.
        m_area = MeasureFamilyOf(element->GetSubclassType()) == MeasureFamily::Area;
        if (const ZkGaugeCommon* gauge = MeasureGaugeOf(element))
            m_style->setCurrentIndex(StyleIndex(gauge->GetAppearanceStyle()));
        m_lineType->setCurrentIndex(element->GetLineType());
        m_border = element->GetBorderColor();
        m_fill = element->GetBodyColor();
        if (const auto* area = dynamic_cast<const CAreaCal*>(element); area && m_area)
            m_fillStyle->setCurrentIndex(FillIndex(area->GetDisplayStyle()));
    }
    if (m_area) {  // lines and angles have no fill rows
        form->addRow(QString::fromUtf8("填充样式"), m_fillStyle);
        form->addRow(QString::fromUtf8("填充颜色"), m_fillButton);
    } else {
        m_fillStyle->hide();
        m_fillButton->hide();
    }
    Paint(m_borderButton, m_border);
    Paint(m_fillButton, m_fill);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgElem2Options::OnConfirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

CDlgElem2Options::~CDlgElem2Options() = default;

void CDlgElem2Options::SetBorderColor(__zk_rgba_ color)
{
    m_border = color;
    Paint(m_borderButton, color);
}

void CDlgElem2Options::SetFillColor(__zk_rgba_ color)
{
    m_fill = color;
    Paint(m_fillButton, color);
}

void CDlgElem2Options::ChooseColor(__zk_rgba_* color, QPushButton* button)
{
    const QColor chosen = QColorDialog::getColor(QColor(color->red, color->green, color->blue), this);
    // Cancelling the picker returns an invalid colour, which leaves both the member and the button
    // as they were. A chosen colour is stored with alpha 0.
    if (!chosen.isValid())
        return;
    *color = zkRgba(chosen.red(), chosen.green(), chosen.blue(), 0);
    Paint(button, *color);
}

void CDlgElem2Options::OnConfirm()
{
    if (!m_element)
        return;
    if (ZkGaugeCommon* gauge = MeasureGaugeOf(m_element)) {
        const int bits = m_style->currentIndex() == 1 ? kShowReading : m_style->currentIndex() == 2 ? kShowDimension : 0;
        // Only the two display bits are replaced; every other bit of the appearance style is kept.
        // For example, style 19 with "显示尺寸标注" chosen becomes 19 & ~6 = 17, then 17 | 4 = 21.
        gauge->SetAppearanceStyle((gauge->GetAppearanceStyle() & ~(kShowReading | kShowDimension)) | bits);
    }
    m_element->SetBorderColor(m_border);
    m_element->SetLineType(m_lineType->currentIndex());
    if (auto* area = dynamic_cast<CAreaCal*>(m_element); area && m_area) {
        const int fill = m_fillStyle->currentIndex();
        // This is the inverse of FillIndex: index 0 stores kNoFill and index n stores 1 << (n-1).
        // For example, "斜线" (index 3) stores 4.
        area->SetDisplayStyle(fill == 0 ? kNoFill : 1 << (fill - 1));
        // The fill colour is written only for areas; other elements keep their body colour.
        m_element->SetBodyColor(m_fill);
    }
    accept();
}

bool ShowMeasureElementOptions(CUCObj* element, QWidget* parent)
{
    // A null element opens no dialog and counts as not accepted.
    if (!element)
        return false;
    CDlgElem2Options dialog(element, parent);
    return dialog.exec() == QDialog::Accepted;
}
