// The body the two scale reference dialogs share: a frame to draw on, the values, "设置".
#include "CDlgScaleRefer.h"

#include "AppGlobals.h"
#include "CCanvasWidget.h"
#include "CScaleEditor.h"
#include "CanvasScrollBars.h"
#include "CUnitExchange.h"
#include "ProgramLauncher.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Three decimals. For example, 12.3456 becomes "12.346" and 2 becomes "2.000".
QString Value(double v) { return QString::asprintf("%0.3f", v); }

}  // namespace

// The kind is copied by value, but its text fields are pointers, so the strings they point to must
// stay alive as long as the dialog. Later, OnTutorial still reads `tutorial`.
CDlgScaleRefer::CDlgScaleRefer(const ScaleReferKind& kind, QWidget* parent)
    : QDialog(parent), m_kind(kind),
      m_editor(std::make_unique<CScaleEditor>(static_cast<ScaleFigure::Type>(kind.figureType)))
{
    setWindowTitle(QString::fromUtf8(kind.caption));
    auto* panel = new QGroupBox(QStringLiteral("参考设置"), this);
    auto* form = new QVBoxLayout(panel);
    form->addWidget(new QLabel(QString::fromUtf8(kind.currentLabel), panel));
    m_current = new QLabel(panel);
    m_current->setAlignment(Qt::AlignCenter);
    m_current->setObjectName(QStringLiteral("current"));
    form->addWidget(m_current);
    form->addWidget(new QLabel(QStringLiteral("实际值"), panel));
    m_real = new QLabel(panel);
    m_real->setAlignment(Qt::AlignCenter);
    m_real->setObjectName(QStringLiteral("real"));
    form->addWidget(m_real);
    auto* set = new QPushButton(QStringLiteral("设置"), panel);
    set->setObjectName(QStringLiteral("set"));
    form->addWidget(set);
    form->addWidget(new QLabel(QStringLiteral("单击鼠标右键结束"), panel));
    form->addStretch();
    auto* tutorial = new QPushButton(QStringLiteral("在线教程"), panel);
    form->addWidget(tutorial);
    auto* close = new QPushButton(QStringLiteral("关闭"), panel);
    form->addWidget(close);

    // The scroll bars and the fill box exist from the start, but they are tied to the canvas only
    // in OnInitDialog. Until then m_scroll is null, so toggling the fill box does nothing.
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_fill = new QCheckBox(QStringLiteral("填充窗口显示"), this);
    // The panel spans rows 0 to 2 of column 0. Cell (0, 1) is left empty for the canvas that
    // OnInitDialog adds. That cell takes all spare width and height through the column and row
    // stretches.
    auto* grid = new QGridLayout(this);
    grid->addWidget(panel, 0, 0, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    grid->addWidget(m_vBar, 0, 2);
    grid->addWidget(m_hBar, 1, 1);
    grid->addWidget(m_fill, 2, 1);
    resize(912, 516);

    connect(set, &QPushButton::clicked, this, &CDlgScaleRefer::OnSetReference);
    connect(tutorial, &QPushButton::clicked, this, &CDlgScaleRefer::OnTutorial);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_fill, &QCheckBox::toggled, this, &CDlgScaleRefer::OnFillWindow);
}

// Members are destroyed after this body, while child widgets are deleted later by the QDialog
// base. So the canvas briefly outlives the editor, and its delegate is cleared before the editor
// is torn down.
CDlgScaleRefer::~CDlgScaleRefer()
{
    if (m_canvas)
        m_canvas->SetDelegate(nullptr);
    m_editor->Destroy();
}

// Initialisation runs before the base show, so the canvas is already in the layout when the dialog
// first appears. Later shows return early on m_initialised.
void CDlgScaleRefer::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgScaleRefer::OnInitDialog()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // The canvas is parented to the dialog with a 640x480 initial rect. If creation fails, there
    // is no frame, notify hook or scrolling, but the labels below still get the stored values.
    m_canvas = CreateCanvasWindow(m_editor.get(), this, m_kind.canvasName, -1, -1, QRect(0, 0, 640, 480));
    if (m_canvas) {
        m_canvas->setMinimumSize(320, 240);
        static_cast<QGridLayout*>(layout())->addWidget(m_canvas, 0, 1);
        // A null image leaves the editor with no format and no frame fed.
        if (m_pImage) {
            m_editor->SetSightFormat(zkiGetImageType(m_pImage), zkiGetWidth(m_pImage), zkiGetHeight(m_pImage));
            m_editor->FeedFrame(m_pImage, 0);
        }
        m_editor->SetBackgroundStyle(0xFFFFFF, 0);
        m_editor->SetDesignMode(0, 0);
        m_editor->SetZikLogoVisible(0, 0);
        // Each figure change reaches OnFigureChanged, which rewrites both labels from the figure's
        // current pixel value.
        m_editor->SetNotify([this] { OnFigureChanged(); });
        m_scroll = new CanvasScrollBars(m_editor.get(), m_canvas, m_hBar, m_vBar);
        m_editor->Refresh(ZRF_FULL);
    }
    // StoredReference dereferences the exchange, hence the check. Without an exchange both labels
    // stay empty until the first figure change.
    if (m_pUnitExchange)
        ShowValues(StoredReference());
}

double CDlgScaleRefer::StoredReference() const
{
    // Only dims 2 reads the area reference. Any other value reads the length.
    return m_kind.dims == 2 ? m_pUnitExchange->GetReferArea() : m_pUnitExchange->GetReferLength();
}

void CDlgScaleRefer::ShowValues(double pixels)
{
    // The current label shows pixels. The real label converts the same value through the exchange
    // with the kind's dims, or stays empty when there is no exchange.
    m_current->setText(Value(pixels));
    m_real->setText(m_pUnitExchange ? Value(m_pUnitExchange->GetRealVal(pixels, m_kind.dims, 0)) : QString());
}

void CDlgScaleRefer::OnFigureChanged() { ShowValues(m_editor->Figure().PixelValue()); }

void CDlgScaleRefer::OnSetReference()
{
    if (!m_pUnitExchange)
        return;
    const double v = m_editor->Figure().PixelValue();
    // Values at or below 1.0 are clamped to it. For example, 0.4 stores 1.0 and 37.5 stores 37.5.
    // The labels are not rewritten here.
    const double stored = v > 1.0 ? v : 1.0;
    if (m_kind.dims == 2)
        m_pUnitExchange->SetReferArea(stored);
    else
        m_pUnitExchange->SetReferLength(stored);
}

void CDlgScaleRefer::OnFillWindow()
{
    // This is a no-op before the canvas exists.
    if (m_scroll)
        m_scroll->SetFit(m_fill->isChecked());
}

void CDlgScaleRefer::OnTutorial()
{
    CurrentProgramLauncher().OpenDocument(AppFolder + QStringLiteral("/tutorial/") + QString::fromUtf8(m_kind.tutorial));
}

QString CDlgScaleRefer::CurrentText() const { return m_current->text(); }
QString CDlgScaleRefer::RealText() const { return m_real->text(); }
