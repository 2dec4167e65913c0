// The camera property dialog: trackbars, the parameter grid, the source chooser and the white balance.
#include "CDlgCameraProperty.h"

#include "AppLog.h"
#include "AppMessages.h"
#include "CChildFrame.h"
#include "CDlgSelDirect.h"
#include "MessageBoxSeam.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const char* const kSliderLabels[] = {"曝光时间", "亮度", "对比度", "增益"};
const QString kMockgrab = QStringLiteral("Mockgrab");
const QString kReelgrab = QStringLiteral("Reelgrab");
}  // namespace

CDlgCameraProperty::CDlgCameraProperty(CChildFrame* sight, ZcbCamera camera, const QString& module,
                                       const QString& paramFile, int deviceIndex, QWidget* parent)
    : QDialog(parent), m_sight(sight), m_camera(camera), m_module(module)
{
    Q_ASSERT(camera);
    setWindowTitle(QStringLiteral("相机参数"));
    m_model = std::make_unique<CameraPropertyModel>(
        camera, module, paramFile, deviceIndex, [this] { return m_sight && m_sight->IsRunning(); },
        [this] {
            SendAppMessage(m_sight, MsgCameraSetupChanged);
            if (m_sight && !m_sight->IsRunning() && m_sight->CanGrabFrame())
                m_sight->OnGrabFrame();  // a stopped sight shows the new format at once
        });

    auto* sliders = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(QString::fromUtf8(kSliderLabels[i]), this);
        m_sliders[i] = new QSlider(Qt::Horizontal, this);
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setReadOnly(true);
        m_edits[i]->setMaximumWidth(80);
        sliders->addWidget(m_labels[i], i, 0);
        sliders->addWidget(m_sliders[i], i, 1);
        sliders->addWidget(m_edits[i], i, 2);
        connect(m_sliders[i], &QSlider::sliderReleased, this, [this, i] { ApplySlider(i); });
        connect(m_sliders[i], &QSlider::valueChanged, this, [this, i] {
            if (!m_filling && !m_sliders[i]->isSliderDown())
                ApplySlider(i);  // keyboard and page moves apply at once
        });
    }
    m_unitLabel = new QLabel(QStringLiteral(" 毫秒(ms)"), this);
    sliders->addWidget(m_unitLabel, 0, 3);
    m_grid = new QTreeWidget(this);
    m_grid->setColumnCount(2);
    m_grid->setHeaderLabels({QStringLiteral("参数"), QStringLiteral("值")});
    m_grid->setRootIsDecorated(false);
    connect(m_grid, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!m_filling && column == 1)
            EditRow(item->text(0), item->text(1));
    });
    m_listButton = new QPushButton(QStringLiteral("参数列表"), this);
    m_optionButton = new QPushButton(QStringLiteral("内置参数窗口"), this);
    m_balanceButton = new QPushButton(QStringLiteral("白平衡"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_listButton);
    buttons->addWidget(m_optionButton);
    buttons->addWidget(m_balanceButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sliders);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(520, 420);
    connect(m_listButton, &QPushButton::clicked, this, &CDlgCameraProperty::OnToggleList);
    connect(m_optionButton, &QPushButton::clicked, this, &CDlgCameraProperty::OnOptionWindow);
    connect(m_balanceButton, &QPushButton::clicked, this, &CDlgCameraProperty::OnWhiteBalance);

    m_model->Load(true, true);
    ShowSliders();
    FillGrid();
    ShowMode();
    CameraCapability capability{};
    if (zcbGetCapability(camera, &capability, sizeof capability))
        m_optionButton->setEnabled(capability.optionWindow != 0);
    if (module == kMockgrab || module == kReelgrab) {
        m_optionButton->setEnabled(true);
        m_optionButton->setText(QStringLiteral("图像源"));
        m_balanceButton->setEnabled(false);
    } else if (module == QLatin1String("Netgrab")) {
        m_optionButton->hide();
        m_balanceButton->hide();
    }
}

CDlgCameraProperty::~CDlgCameraProperty() { m_model->SaveCameraParams(); }

void CDlgCameraProperty::ShowSliders()
{
    m_filling = true;
    for (int i = 0; i < 4; ++i) {
        const CamSlider& slider = m_model->Sliders()[static_cast<std::size_t>(i)];
        m_sliders[i]->setEnabled(slider.enabled);
        m_edits[i]->setEnabled(slider.enabled);
        if (slider.enabled) {
            m_sliders[i]->setRange(slider.min, slider.max);
            m_sliders[i]->setValue(slider.value);
            m_edits[i]->setText(QString::number(slider.value));
        }
    }
    m_filling = false;
}

void CDlgCameraProperty::ApplySlider(int index)
{
    const QString key = m_model->Sliders()[static_cast<std::size_t>(index)].key;
    m_model->SetCommon(key, m_sliders[index]->value());
    ShowSliders();  // a refused write shows the camera's value again
}

void CDlgCameraProperty::FillGrid()
{
    m_filling = true;
    m_grid->clear();
    for (const CamParamRow& row : m_model->Rows()) {
        auto* item = new QTreeWidgetItem(m_grid, {row.param.name, row.value});
        item->setToolTip(0, row.param.description);
        item->setToolTip(1, row.param.description);
        if (!row.choices.isEmpty()) {
            auto* combo = new QComboBox(m_grid);
            combo->addItems(row.choices);
            combo->setCurrentText(row.value);
            m_grid->setItemWidget(item, 1, combo);
            const QString name = row.param.name;
            connect(combo, &QComboBox::textActivated, this, [this, name](const QString& text) { EditRow(name, text); });
        } else if (row.editable) {
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
    }
    m_grid->resizeColumnToContents(0);
    m_filling = false;
}

QTreeWidgetItem* CDlgCameraProperty::FindItem(const QString& name) const
{
    for (int i = 0; i < m_grid->topLevelItemCount(); ++i)
        if (m_grid->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return m_grid->topLevelItem(i);
    return nullptr;
}

QString CDlgCameraProperty::EditRow(const QString& name, const QString& text)
{
    const QString shown = m_model->ApplyRow(name, text);
    m_filling = true;
    if (QTreeWidgetItem* item = FindItem(name)) {
        item->setText(1, shown);
        if (auto* combo = qobject_cast<QComboBox*>(m_grid->itemWidget(item, 1)))
            combo->setCurrentText(shown);
    }
    m_filling = false;
    ShowSliders();
    return shown;
}

void CDlgCameraProperty::ShowMode()
{
    for (int i = 0; i < 4; ++i) {
        m_sliders[i]->setVisible(!m_listMode);
        m_edits[i]->setVisible(!m_listMode);
        m_labels[i]->setVisible(!m_listMode);
    }
    m_unitLabel->setVisible(!m_listMode);
    m_grid->setVisible(m_listMode);
    m_listButton->setText(m_listMode ? QStringLiteral("常用参数") : QStringLiteral("参数列表"));
}

void CDlgCameraProperty::OnToggleList()
{
    m_listMode = !m_listMode;
    if (m_listMode) {
        m_model->Load(false, true);
        FillGrid();
    } else {
        m_model->Load(true, false);
        ShowSliders();
    }
    ShowMode();
}

void CDlgCameraProperty::OnOptionWindow()
{
    if (m_module == kMockgrab || m_module == kReelgrab) {
        CDlgSelDirect chooser(this, m_module == kMockgrab ? 3 : 4);
        if (chooser.exec() != QDialog::Accepted)
            return;
        m_imageSource = chooser.GetPath();
        Q_ASSERT(!m_imageSource.isEmpty());
        accept();
        return;
    }
    if (zcbShowOptionWindow(m_camera)) {
        m_model->Load(true, true);
        ShowSliders();
        FillGrid();
    }
}

void CDlgCameraProperty::OnWhiteBalance()
{
    const MsgAnswer answer =
        ShowMessage(QStringLiteral("是否在视场里面已经形成纯白背景？如果没有，\r\n建议放弃。是否要继续?"),
                    MsgButtons::YesNo, MsgIcon::Question);
    if (answer != MsgAnswer::Yes || !m_camera)
        return;
    if (!zcbBalance(m_camera, 0))
        PostLog(-1, QStringLiteral("相机白平衡失败"));
}
