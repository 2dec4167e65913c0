// The sight page's controls over SightOptions.
#include "CPageSightOpts.h"

#include "NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace {

// Builds an object name from a kind and a number, e.g. Id("edit", 1164) gives "edit1164";
// CheckFields reports a bad field by this name.
QString Id(const char* kind, int id) { return QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(id); }

// The range bounds what the slider can hold, so a value later set outside it is pulled to the
// nearer bound.
QSlider* Slider(QWidget* parent, int id, int low, int high)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(Id("slider", id));
    slider->setRange(low, high);
    return slider;
}

}  // namespace

CPageSightOpts::CPageSightOpts(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CPageSightOpts"));
    // The pointers handed to AddNumber, AddCheck and AddChoice point into m_options through this
    // alias, so Load and RestoreDefaults change exactly the ints the controls are exchanged with.
    SightOptions& o = m_options;
    auto* grid = new QGridLayout(this);
    auto* wand = new QGroupBox(QStringLiteral("魔术棒力度"), this);
    auto* wandGrid = new QGridLayout(wand);
    const std::pair<int, const char*> channels[] = {{1164, "红色通道"}, {1165, "绿色通道"}, {1166, "蓝色通道"}};
    // Same order as channels: index i joins one label, one edit id and one member, e.g. i = 1
    // gives 1165 and greenMagicForce.
    int* forces[] = {&o.redMagicForce, &o.greenMagicForce, &o.blueMagicForce};
    for (int i = 0; i < 3; ++i) {
        wandGrid->addWidget(new QLabel(QString::fromUtf8(channels[i].second), wand), i, 0);
        // AddNumber appends to m_numbers, so the three channels come first there, followed by the
        // trigger rate and the file duration added further down.
        wandGrid->addWidget(AddNumber(channels[i].first, forces[i]), i, 1);
    }
    grid->addWidget(wand, 0, 0, 3, 1);
    grid->addWidget(AddCheck(1167, "动态创建二次元", &o.dynamicCreateElem2), 0, 1);
    grid->addWidget(AddCheck(1168, "动态创建分析窗口", &o.dynamicCreateAnalyzeWin), 1, 1);
    grid->addWidget(AddCheck(1173, "自动为在线相机建立视场", &o.autoCreateCameraSight), 2, 1);

    auto* magnifier = new QGroupBox(QStringLiteral("放大镜"), this);
    auto* magnifierGrid = new QGridLayout(magnifier);
    m_magnifierSize = Slider(magnifier, 1001, SightOptions::kMagnifierSizeMin, SightOptions::kMagnifierSizeMax);
    m_magnifierTimes = Slider(magnifier, 1002, SightOptions::kMagnifierTimesMin, SightOptions::kMagnifierTimesMax);
    magnifierGrid->addWidget(new QLabel(QStringLiteral("直径"), magnifier), 0, 0);
    magnifierGrid->addWidget(m_magnifierSize, 0, 1);
    magnifierGrid->addWidget(new QLabel(QStringLiteral("倍率"), magnifier), 1, 0);
    magnifierGrid->addWidget(m_magnifierTimes, 1, 1);
    grid->addWidget(magnifier, 3, 0, 1, 2);

    auto* run = new QGridLayout;
    int row = 0;
    // The lambda captures row by reference, so each call fills the next row; the unit label in
    // column 2 is added only when a unit is given.
    auto addRow = [&](const char* label, QWidget* field, const char* unit = nullptr) {
        run->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        run->addWidget(field, row, 1);
        if (unit)
            run->addWidget(new QLabel(QString::fromUtf8(unit), this), row, 2);
        ++row;
    };
    addRow("自动相机触发频率", AddNumber(1169, &o.autoTriggerFrequence), "次/分");
    // The stored int is the item's position in this list, so reordering the items changes what
    // every saved value means.
    addRow("相机触发类型", AddChoice(1005, {QStringLiteral("手动"), QStringLiteral("外部(硬件信号)"),
                                             QStringLiteral("模拟(自触发)"), QStringLiteral("不使用触发(监控或视频分析)")},
                                      &o.triggerType));
    addRow("视频文件录制时间", AddNumber(1171, &o.videoFileDuration), "分钟");
    addRow("视频录制分辨率", AddChoice(1006, {QStringLiteral("720X576"), QStringLiteral("1280X720"),
                                               QStringLiteral("1920x1080")},
                                        &o.videoFileResolution));
    // Kept out of m_numbers because it holds a decimal value read with ParseNumberField rather
    // than an integer.
    m_maxRecordTime = new QLineEdit(this);
    m_maxRecordTime->setObjectName(Id("edit", 1172));
    addRow("最长录制时间", m_maxRecordTime, "小时");
    addRow("视场信息", AddChoice(1007, {QStringLiteral("不显示"), QStringLiteral("时间戳")}, &o.showFrameInfo));
    grid->addLayout(run, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);

    // Load runs only after every control is created and registered, because ShowValues writes to
    // all of them, the sliders included.
    m_options.Load();
    ShowValues();
}

QLineEdit* CPageSightOpts::AddNumber(int id, int* member)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Id("edit", id));
    m_numbers.emplace_back(edit, member);
    return edit;
}

QCheckBox* CPageSightOpts::AddCheck(int id, const char* caption, int* member)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), this);
    box->setObjectName(Id("check", id));
    m_checks.emplace_back(box, member);
    return box;
}

QComboBox* CPageSightOpts::AddChoice(int id, const QStringList& items, int* member)
{
    auto* list = new QComboBox(this);
    list->setObjectName(Id("combo", id));
    list->addItems(items);
    m_lists.emplace_back(list, member);
    return list;
}

void CPageSightOpts::ShowValues()
{
    for (const auto& [edit, member] : m_numbers)
        edit->setText(QString::number(*member));
    for (const auto& [box, member] : m_checks)
        box->setChecked(*member != 0);
    for (const auto& [list, member] : m_lists)
        list->setCurrentIndex(*member >= 0 && *member < list->count() ? *member : -1);
    m_magnifierSize->setValue(m_options.magnifierSize);  // a value outside shows at the nearer end
    m_magnifierTimes->setValue(m_options.magnifierTimes);
    // "%g" shows 24 as "24" and 2.5 as "2.5", without trailing zeros.
    m_maxRecordTime->setText(QString::fromStdString(NumberText::FormatDouble("%g", m_options.maxVideoRecordTime)));
}

void CPageSightOpts::TakeValues()
{
    // Text that does not parse leaves the member at its previous value.
    for (const auto& [edit, member] : m_numbers)
        if (const auto value = ParseIntegerField(edit->text()))
            *member = *value;
    for (const auto& [box, member] : m_checks)
        *member = box->isChecked() ? 1 : 0;
    for (const auto& [list, member] : m_lists)
        *member = list->currentIndex();
    m_options.magnifierSize = m_magnifierSize->value();
    m_options.magnifierTimes = m_magnifierTimes->value();
    if (const auto hours = ParseNumberField(m_maxRecordTime->text()))
        m_options.maxVideoRecordTime = *hours;
}

// Only the first failing field is reported: the integer edits in m_numbers order, then the record
// time.
std::optional<OptionsFieldError> CPageSightOpts::CheckFields() const
{
    // exchange order: the three channels, the trigger rate, the file duration, the record time
    for (const auto& [edit, member] : m_numbers)
        if (!ParseIntegerField(edit->text()))
            return OptionsFieldError{edit->objectName(), QString::fromUtf8(kNotAnIntegerText)};
    if (!ParseNumberField(m_maxRecordTime->text()))
        return OptionsFieldError{m_maxRecordTime->objectName(), QString::fromUtf8(kNotANumberText)};
    return std::nullopt;
}

void CPageSightOpts::SaveOptions()
{
    // TakeValues must run before Save; otherwise the edits shown on the page are never written.
    TakeValues();
    m_options.Save();
}

void CPageSightOpts::RestoreDefaults()
{
    TakeValues();  // the magnifier keeps what the sliders show
    m_options.RestoreDefaults();
    // Shows the defaults again through the same member pointers, so every control reflects the
    // reset values.
    ShowValues();
}
