// The appearance page's controls over AppearanceOptions, its preview and the font window.
#include "CPageColorOpts.h"

#include "CLabelUrl.h"
#include "FontWindow.h"
#include "WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Builds the object names that tests and CheckFields report, for example ("edit", 1170) gives
// "edit1170".
QString Id(const char* kind, int id) { return QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(id); }

// Reads red from the low byte, green from the next and blue from the third. For example 0x00FF00
// gives green 255, and the top byte is ignored.
QColor ToColor(unsigned value) { return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)); }

QStringList LineStyles()
{
    return {QStringLiteral("实线"), QStringLiteral("虚线"), QStringLiteral("点划线"), QStringLiteral("双点划线")};
}

}  // namespace

CPageColorOpts::CPageColorOpts(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CPageColorOpts"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Puts the label in column 0 and each widget in the next column along, one grid row per call.
    auto addRow = [&](const char* label, std::initializer_list<QWidget*> widgets) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        int column = 1;
        for (QWidget* w : widgets)
            grid->addWidget(w, row, column++);
        ++row;
    };
    AppearanceOptions& o = m_options;
    // Each Add call binds a control to a member of m_options by pointer. ShowValues and TakeValues
    // then walk these bindings, so m_options must not be replaced while the page lives.
    addRow("网格线颜色", {AddColour(6, &o.gridLineColor), AddNumber(1206, &o.gridLineRows), AddNumber(1207, &o.gridLineCols)});
    addRow("坐标尺颜色", {AddColour(7, &o.rulerLineColor), AddNumber(1208, &o.rulerSpaceX), AddNumber(1209, &o.rulerSpaceY)});
    addRow("测量线颜色", {AddColour(8, &o.measurerLineColor)});
    addRow("对齐线颜色", {AddColour(11, &o.alignerLineColor)});
    addRow("ROI框颜色", {AddColour(9, &o.dynamicRoiColor)});
    addRow("空白帧颜色", {AddColour(17, &o.blankFrameColor)});
    addRow("线形控件", {AddColour(3, &o.lineGaugeColor), AddChoice(12, LineStyles(), &o.lineGaugeBorderType)});
    addRow("面形控件", {AddColour(4, &o.areaGaugeColor), AddChoice(13, LineStyles(), &o.areaGaugeBorderType)});
    addRow("填充", {AddColour(16, &o.areaGaugeFillColor),
                    AddChoice(15, {QStringLiteral("无填充"), QStringLiteral("实心"), QStringLiteral("点格"),
                                   QStringLiteral("斜线"), QStringLiteral("十字格")},
                              &o.areaGaugeFillType)});
    addRow("角度控件", {AddColour(1068, &o.angleGaugeColor), AddChoice(10, LineStyles(), &o.angleGaugeBorderType)});
    m_showText = new QCheckBox(QStringLiteral("显示二次元信息"), this);
    m_showText->setObjectName(Id("check", 1169));
    addRow("字体大小", {AddNumber(1170, &o.elem2TextSize), AddColour(14, &o.elem2TextColor), m_showText});

    auto* result = new QGroupBox(QStringLiteral("检测结果显示"), this);
    auto* resultRow = new QHBoxLayout(result);
    m_preview = new CLabelUrl(result);
    m_preview->setObjectName(Id("preview", 1145));
    m_preview->setMinimumSize(200, 48);
    auto* fontButton = new QPushButton(QStringLiteral("设置"), result);
    fontButton->setObjectName(Id("button", 1144));
    resultRow->addWidget(m_preview, 1);
    resultRow->addWidget(fontButton);
    grid->addWidget(result, row++, 0, 1, 4);
    grid->setRowStretch(row, 1);
    connect(fontButton, &QPushButton::clicked, this, &CPageColorOpts::OnFontWindow);

    // the numbers are checked in the page's exchange order
    std::stable_partition(m_numbers.begin(), m_numbers.end(),
                          [](const auto& n) { return n.first->objectName() == QLatin1String("edit1170"); });
    // The preview starts with this sample text; RefreshPreview changes only its colours and font.
    m_preview->SetLabel(QStringLiteral("赢ABC"), QString(), false);
    // Loaded after every binding exists, so ShowValues can fill every control in one pass.
    m_options.Load();
    ShowValues();
}

QComboBox* CPageColorOpts::AddColour(int id, int* member)
{
    auto* list = new QComboBox(this);
    list->setObjectName(Id("combo", id));
    FillColorCombo(list);
    // The index in the list is the stored value, so the order of the added items is the meaning of
    // each number.
    m_lists.emplace_back(list, member);
    return list;
}

QComboBox* CPageColorOpts::AddChoice(int id, const QStringList& items, int* member)
{
    auto* list = new QComboBox(this);
    list->setObjectName(Id("combo", id));
    list->addItems(items);
    m_lists.emplace_back(list, member);
    return list;
}

QLineEdit* CPageColorOpts::AddNumber(int id, int* member)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Id("edit", id));
    edit->setMaximumWidth(60);
    m_numbers.emplace_back(edit, member);
    return edit;
}

void CPageColorOpts::ShowValues()
{
    // A stored value outside the list leaves nothing selected, and TakeValues then stores -1 for
    // that list.
    for (const auto& [list, member] : m_lists)
        list->setCurrentIndex(*member >= 0 && *member < list->count() ? *member : -1);
    // The stable partition puts edit1170 first and keeps the rest in creation order: 1170, 1206,
    // 1207, 1208, 1209.
    for (const auto& [edit, member] : m_numbers)
        edit->setText(QString::number(*member));
    m_showText->setChecked(m_options.showElem2Text != 0);
    RefreshPreview();
}

void CPageColorOpts::TakeValues()
{
    for (const auto& [list, member] : m_lists)
        *member = list->currentIndex();
    // Text that does not parse keeps the old member value. On OK, CheckFields has already refused
    // such text before any page saves.
    for (const auto& [edit, member] : m_numbers)
        if (const auto value = ParseIntegerField(edit->text()))
            *member = *value;
    m_options.showElem2Text = m_showText->isChecked() ? 1 : 0;
}

std::optional<OptionsFieldError> CPageColorOpts::CheckFields() const
{
    // Reports only the first bad field in exchange order, so with bad text in both edit1206 and
    // edit1170 the dialog points at edit1170.
    for (const auto& [edit, member] : m_numbers)
        if (!ParseIntegerField(edit->text()))
            return OptionsFieldError{edit->objectName(), QString::fromUtf8(kNotAnIntegerText)};
    return std::nullopt;
}

void CPageColorOpts::SaveOptions()
{
    TakeValues();
    m_options.Save();
}

void CPageColorOpts::RestoreDefaults()
{
    // Reset happens in memory only; nothing reaches the settings file until SaveOptions.
    // ShowValues also refreshes the preview.
    m_options.RestoreDefaults();
    ShowValues();
}

void CPageColorOpts::RefreshPreview()
{
    const ResultFontRecord& f = m_options.font;
    m_preview->SetTextColor(ToColor(f.textColor));
    m_preview->SetBackColor(ToColor(f.backColor));
    // The font record's separate horizontal and vertical alignments are combined into flags for
    // the label.
    m_preview->SetTextFont(f.fontName, f.fontSize, PreviewAlignFlags(f.alignHori, f.alignVert), f.style);
    m_preview->update();
}

void CPageColorOpts::OnFontWindow()
{
    ResultFontRecord& f = m_options.font;
    // The font name goes through std::string for the window and comes back the same way.
    KtrFontRecord record{f.fontName.toStdString(), f.fontSize, f.textColor, f.backColor, f.alignHori, f.alignVert, f.style};
    // Any result other than 1 leaves the font record and the preview unchanged.
    if (ktrShowFontWin(&record, this) != 1)
        return;
    // Only the font record changes here; it reaches the file with the page's next SaveOptions.
    f = {QString::fromStdString(record.fontName), record.fontSize, record.textColor, record.backColor,
         record.alignHori, record.alignVert, record.style};
    RefreshPreview();
}
