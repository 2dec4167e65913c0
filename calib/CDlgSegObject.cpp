// "目标物体提取": the objects of a frame by one of five segmentation methods, and a picked one's measures.
#include "CDlgSegObject.h"

#include "CCanvasWidget.h"
#include "CSegObjView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

namespace {

// Range and tick interval are set later, in OnInitDialog, once the frame size is known.
QSlider* Slider(QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

}  // namespace

CDlgSegObject::CDlgSegObject(QWidget* parent) : QDialog(parent), m_view(std::make_unique<CSegObjView>())
{
    setWindowTitle(QStringLiteral("目标物体提取"));
    setMinimumSize(240, 160);
    m_method = new QComboBox(this);
    // The combo index is cast straight to SegMethod in Resegment, so this item order must match
    // that enum's values.
    m_method->addItems({QStringLiteral("自动"), QStringLiteral("简单阈值"), QStringLiteral("灰度区间"),
                        QStringLiteral("边缘"), QStringLiteral("卡尼")});
    m_lower = Slider(this);
    m_upper = Slider(this);
    m_minArea = Slider(this);
    m_status = new QLabel(this);
    m_list = new QListWidget(this);
    m_actual = new QCheckBox(QStringLiteral("1:1"), this);
    m_move = new QCheckBox(QStringLiteral("移动"), this);
    auto* refresh = new QPushButton(QStringLiteral("刷新"), this);
    auto* list = new QPushButton(QStringLiteral("列表"), this);
    auto* grid = new QGridLayout(this);
    // The rows are: method 0, lower 1, upper 2, minimum area 3, check boxes 4, buttons 5, list 6,
    // status 7. The canvas later spans rows 0 to 7 in column 2, and setRowStretch(row - 1) gives
    // the list row the spare height.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("区块化方法"), this), row, 0);
    grid->addWidget(m_method, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("阈值下限"), this), row, 0);
    grid->addWidget(m_lower, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("阈值上限"), this), row, 0);
    grid->addWidget(m_upper, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("最小面积"), this), row, 0);
    grid->addWidget(m_minArea, row++, 1);
    grid->addWidget(m_actual, row, 0);
    grid->addWidget(m_move, row++, 1);
    grid->addWidget(refresh, row, 0);
    grid->addWidget(list, row++, 1);
    grid->addWidget(m_list, row++, 0, 1, 2);
    grid->addWidget(m_status, row, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row - 1, 1);
    resize(900, 600);

    connect(m_method, &QComboBox::currentIndexChanged, this, &CDlgSegObject::Resegment);
    for (QSlider* s : {m_lower, m_upper, m_minArea}) {
        // a drag segments once, at the release; keys, clicks on the groove and the wheel at each step
        connect(s, &QSlider::sliderReleased, this, &CDlgSegObject::Resegment);
        connect(s, &QSlider::valueChanged, this, [this, s] {
            if (!s->isSliderDown())
                Resegment();
        });
    }
    connect(refresh, &QPushButton::clicked, this, &CDlgSegObject::OnRefresh);
    connect(list, &QPushButton::clicked, this, &CDlgSegObject::OnList);
    // Checked selects view mode 0. Unchecked returns to mode 3, the mode OnInitDialog starts with.
    connect(m_actual, &QCheckBox::toggled, this, [this](bool on) { m_view->SetViewMode(on ? 0 : 3, 1); });
    connect(m_move, &QCheckBox::toggled, this, [this](bool on) { m_view->SetEditionState(on ? 1 : 0); });
}

// The canvas is a child deleted after the members by the QDialog base, so its delegate is cleared
// before the view's Destroy.
CDlgSegObject::~CDlgSegObject()
{
    if (m_canvas)
        m_canvas->SetDelegate(nullptr);
    m_view->Destroy();
}

void CDlgSegObject::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgSegObject::OnInitDialog()
{
    // Without an image the flag stays unset, so a later show after m_pImage has been set can still
    // initialise.
    if (m_initialised || !m_pImage)
        return;
    m_initialised = true;
    m_canvas = CreateCanvasWindow(m_view.get(), this, "my_seg_object_view", -1, -1, QRect(0, 0, 600, 480));
    if (m_canvas) {
        // Column 2 is the stretching column, so the canvas takes the dialog's spare width.
        static_cast<QGridLayout*>(layout())->addWidget(m_canvas, 0, 2, 8, 1);
        m_view->SetSightFormat(zkiGetImageType(m_pImage), zkiGetWidth(m_pImage), zkiGetHeight(m_pImage));
        m_view->FeedFrame(m_pImage, 0);
        m_view->SetViewMode(3, 0);
        m_view->SetBackgroundStyle(0xFFFFFF, 0);
        m_view->SetZikLogoVisible(0, 0);
        m_view->SetEditionState(0);
        // The pick is posted as a queued call, so ShowObject runs after the view's message
        // handling has returned, not inside it.
        m_view->SetPickNotify([this](int index) { QMetaObject::invokeMethod(this, [this, index] { ShowObject(index); }, Qt::QueuedConnection); });
    }
    // The blockers keep each setter below from triggering its own Resegment through the signals. A
    // single explicit Resegment runs at the end.
    const QSignalBlocker blockMethod(m_method), blockLower(m_lower), blockUpper(m_upper), blockArea(m_minArea);
    m_method->setCurrentIndex(0);
    m_lower->setRange(0, 255);
    m_lower->setTickInterval(32);
    m_lower->setValue(60);
    m_upper->setRange(0, 255);
    m_upper->setTickInterval(32);
    m_upper->setValue(199);
    // The minimum-area range reaches the whole frame. The tick interval is an eighth of the span.
    // For example, a 640x480 frame gives 307200 pixels and an interval of 307191 >> 3 = 38398.
    const int pixels = zkiGetWidth(m_pImage) * zkiGetHeight(m_pImage);
    m_minArea->setRange(9, pixels);
    m_minArea->setTickInterval(int(unsigned(pixels - 9) >> 3));
    m_minArea->setValue(25);
    Resegment();
}

void CDlgSegObject::Resegment()
{
    // The lower slider is live for methods 1, 2 and 4, and the upper for 2 and 4. "自动" and "边缘"
    // use neither. The sliders are updated even when there is no image.
    const int method = m_method->currentIndex();
    m_lower->setEnabled(method == 1 || method == 2 || method == 4);
    m_upper->setEnabled(method == 2 || method == 4);
    if (!m_pImage)
        return;
    // The new result replaces the old one, so pick indices from the earlier boxes become stale.
    // ShowObject checks them against the new size.
    m_result = SegmentObjects(m_pImage, static_cast<SegMethod>(method), m_lower->value(), m_upper->value(),
                              m_minArea->value());
    m_view->SetLevel(m_result.level);
    m_status->setText(QStringLiteral("物体数量：%1").arg(m_result.objects.size()));
    RebuildBoxes();
}

// Boxes are re-added in result order, so an index from the view's BoxAt is an index into
// m_result.objects. Refresh(3) also gives the new set a fresh pen colour.
void CDlgSegObject::RebuildBoxes()
{
    m_view->ClearBoxes();
    for (const SegObject& o : m_result.objects)
        m_view->AddBox(o.box);
    m_view->Refresh(3);
}

void CDlgSegObject::OnRefresh()
{
    // The frame is locked only around the read and clone, and it is unlocked whether or not the
    // clone worked. With no current frame or a failed clone, the old image and segmentation stay.
    if (!m_pSource || !m_pImage)
        return;
    m_pSource->LockFrame(0);
    const bool copied = m_pSource->GetCurFrame() && zkiClone(m_pSource->GetCurFrame(), m_pImage);
    m_pSource->UnlockFrame(1);
    if (!copied)
        return;
    m_view->FeedFrame(m_pImage, 1);
    Resegment();
}

void CDlgSegObject::ShowObject(int index)
{
    if (index < 0 || std::size_t(index) >= m_result.objects.size())
        return;  // a pick of an earlier segmentation
    const SegObject& o = m_result.objects[std::size_t(index)];
    // Measures are scaled by the view's scale: lengths by s, and area and grey sum by s squared.
    // For example, s = 2 turns an area of 100 into 400. Angle, circularity, density, mean and
    // variance are unscaled.
    const double s = m_view->GetScale();
    m_list->clear();
    m_list->addItem(QString::asprintf("面积: \t%f", o.area * s * s));
    m_list->addItem(QString::asprintf("质心: \t%f,%f", o.box.cx * s, o.box.cy * s));
    m_list->addItem(QString::asprintf("长宽: \t%f,%f", o.box.ex * s, o.box.ey * s));
    m_list->addItem(QString::asprintf("角度: \t%f", double(o.box.angle)));
    m_list->addItem(QString::asprintf("圆度: \t%f", o.circularity));
    m_list->addItem(QString::asprintf("密度: \t%f", o.density));
    // statistics of the reduced grey image: the sum scales with the area, mean and variance do not
    m_list->addItem(QString::asprintf("灰度和: \t%f", o.greySum * s * s));
    m_list->addItem(QString::asprintf("平均灰度: \t%f", o.greyMean));
    m_list->addItem(QString::asprintf("灰度方差: \t%f", o.greyVariance));
}

// Each object gets one line, numbered from 1, with its scaled area and centroid. This replaces any
// measures of a picked object.
void CDlgSegObject::OnList()
{
    m_list->clear();
    const double s = m_view->GetScale();
    for (std::size_t i = 0; i < m_result.objects.size(); ++i) {
        const SegObject& o = m_result.objects[i];
        m_list->addItem(QString::asprintf("%zu: \t%f \t(%f,%f)", i + 1, o.area * s * s, o.box.cx * s, o.box.cy * s));
    }
}

QString CDlgSegObject::StatusText() const { return m_status->text(); }
