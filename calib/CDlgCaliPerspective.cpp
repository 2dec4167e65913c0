// "视角校正": a quadrilateral picked on the frame and the real size of the region it covers.
#include "CDlgCaliPerspective.h"

#include "CCanvasWidget.h"
#include "CFreePolygon.h"
#include "CRealView.h"
#include "CanvasScrollBars.h"
#include "MessageBoxSeam.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

// The view and polygon are owned here, while the canvas is made only on the first show.
CDlgCaliPerspective::CDlgCaliPerspective(QWidget* parent)
    : QDialog(parent), m_view(std::make_unique<CRealView>()), m_area(std::make_unique<CFreePolygon>())
{
    setWindowTitle(QStringLiteral("视角校正"));
    auto* panel = new QGroupBox(QStringLiteral("参考设置"), this);
    auto* form = new QFormLayout(panel);
    m_width = new QLineEdit(QStringLiteral("0"), panel);
    m_height = new QLineEdit(QStringLiteral("0"), panel);
    form->addRow(QStringLiteral("实际宽度"), m_width);
    form->addRow(QStringLiteral("实际高度"), m_height);
    m_enlarge = new QCheckBox(QStringLiteral("新图像放大到最大"), panel);
    m_enlarge->setChecked(true);
    m_newSight = new QCheckBox(QStringLiteral("生成新虚拟视场图"), panel);
    form->addRow(m_enlarge);
    form->addRow(m_newSight);
    auto* hint = new QLabel(QStringLiteral("输入选定区域实际宽度和实际高度"), panel);
    hint->setWordWrap(true);
    form->addRow(hint);
    auto* buttons = new QDialogButtonBox(panel);
    buttons->addButton(QStringLiteral("好了"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("放弃"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_fill = new QCheckBox(QStringLiteral("填充窗口显示"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(panel, 0, 0, 3, 1);
    grid->addWidget(m_vBar, 0, 2);
    grid->addWidget(m_hBar, 1, 1);
    grid->addWidget(m_fill, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    resize(912, 516);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCaliPerspective::OnConfirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_fill, &QCheckBox::toggled, this, &CDlgCaliPerspective::OnFillWindow);
}

CDlgCaliPerspective::~CDlgCaliPerspective()
{
    // The polygon is removed from the view and the canvas is detached from the view before either
    // is destroyed.
    m_view->RemoveAll({});
    if (m_canvas)
        m_canvas->SetDelegate(nullptr);
    m_area->Destroy(0);
    m_view->Destroy();
}

void CDlgCaliPerspective::showEvent(QShowEvent* event)
{
    // Runs before the base show handler; the m_initialised guard makes it a one-time setup even
    // across repeated shows.
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgCaliPerspective::OnInitDialog()
{
    if (m_initialised)
        return;
    // Set before the canvas is created, so a failed creation is not retried on a later show.
    m_initialised = true;
    m_canvas = CreateCanvasWindow(m_view.get(), this, "my_cali_perspective_view", -1, -1, QRect(0, 0, 640, 480));
    if (!m_canvas)
        return;
    m_canvas->setMinimumSize(320, 240);
    // The canvas takes row 0, column 1, the stretching cell between the panel and the vertical
    // bar.
    static_cast<QGridLayout*>(layout())->addWidget(m_canvas, 0, 1);
    // m_pImage must be set before the first show; without it the view gets no frame.
    if (m_pImage) {
        m_view->SetSightFormat(zkiGetImageType(m_pImage), zkiGetWidth(m_pImage), zkiGetHeight(m_pImage));
        m_view->FeedFrame(m_pImage, 0);
    }
    m_view->SetBackgroundStyle(0xFFFFFF, 0);
    m_view->SetDesignMode(0, 0);
    m_view->SetZikLogoVisible(0, 0);
    m_scroll = new CanvasScrollBars(m_view.get(), m_canvas, m_hBar, m_vBar);
    m_area->Create(m_view.get(), "my_area_cal", -1, -1);
    // a quadrilateral over the middle half of the canvas, corners clockwise from the top-left
    const int w = m_view->GetCanvasWidth(), h = m_view->GetCanvasHeight();
    // For a 640 x 480 canvas, the corners are (160,120), (480,120), (480,360) and (160,360).
    const __zk_point_ corners[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {3 * w / 4, 3 * h / 4}, {w / 4, 3 * h / 4}};
    m_area->SetAdaptVertex(corners, 4);
    m_view->AddUC(m_area.get(), 1);
    m_view->Refresh(3);
}

void CDlgCaliPerspective::OnFillWindow()
{
    m_bFillWindow = m_fill->isChecked() ? 1 : 0;
    // m_scroll is null if the canvas was never created, and then only the flag changes.
    if (m_scroll)
        m_scroll->SetFit(m_bFillWindow != 0);
}

void CDlgCaliPerspective::OnConfirm()
{
    bool widthOk = false, heightOk = false;
    // Both fields must parse as numbers after trimming; zero or negative values pass this check,
    // including the default "0".
    const double width = m_width->text().trimmed().toDouble(&widthOk);
    const double height = m_height->text().trimmed().toDouble(&heightOk);
    if (!widthOk || !heightOk) {
        ShowMessage(QStringLiteral("请输入一个数字。"));
        return;
    }
    // 8 is four corners times x and y; any other count returns without a message and the dialog
    // stays open.
    if (zpkGetGeometryCount(m_area->GetHandle()) != 8)
        return;
    // The geometry stores coordinates interleaved, so corner k reads indices 2k and 2k + 1.
    for (int k = 0; k < 4; ++k)
        m_ptCorners[k] = {static_cast<float>(zpkGetGeometry(m_area->GetHandle(), 2 * k)),
                          static_cast<float>(zpkGetGeometry(m_area->GetHandle(), 2 * k + 1))};
    // The results are stored only after every check has passed, so a rejected confirm leaves the
    // earlier values unchanged.
    m_dRealWidth = width;
    m_dRealHeight = height;
    m_bEnlarge = m_enlarge->isChecked() ? 1 : 0;
    m_bNewSight = m_newSight->isChecked() ? 1 : 0;
    accept();
}
