// The array dialog and its canvas.
#include "CDlgArrangeNew.h"

#include "AppMessages.h"
#include "ArrangeLayout.h"
#include "CCanvasWidget.h"
#include "CUCObj.h"
#include "CanvasScrollBars.h"
#include "ViewTransform.h"
#include "ZkInputEvent.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The canvas window's rectangle, its minimum size and the editor's display size all use these two
// values.
constexpr int kCanvasWidth = 480, kCanvasHeight = 360;

// Packs x into the low 16 bits and y into the high 16, each cut to 16 bits; event() reads them
// back as signed values. Example: x = -3, y = 5 gives 0x0005FFFD, which decodes to -3 and 5. Only
// points from -32768 to 32767 come back unchanged.
std::intptr_t PackPoint(int x, int y)
{
    return static_cast<std::intptr_t>(static_cast<std::uint16_t>(x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}

// Both count boxes start at 2 and are centred. Their values go to ArrangeMoves as typed.
QSpinBox* CountBox(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(-9999, 9999);  // any typed number; the layout keeps it within 2 to 128
    box->setValue(2);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

}  // namespace

int CArrangeNewEditor::MsgProc(const ZkInputEvent& event, int* result)
{
    // A left-button release posts the pick to the parent of the bound window rather than acting
    // here. The event still goes on to CRealView::MsgProc, so the canvas keeps its own handling.
    // With no bound window nothing is posted.
    if (event.type == ZkInputType::MouseRelease && event.button == ZBTN_LEFT && GetBindWnd())
        PostAppMessage(GetBindWnd()->parent(), MsgArrangeOriginPicked, 0, PackPoint(event.x, event.y));
    return CRealView::MsgProc(event, result);
}

CDlgArrangeNew::CDlgArrangeNew(CUCObj* source, ZkImage frame, QWidget* parent)
    : QDialog(parent), m_source(source), m_frame(frame), m_editor(std::make_unique<CArrangeNewEditor>())
{
    setWindowTitle(QString::fromUtf8("控件阵列"));
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("mode"));
    for (const char* item : {"全向", "水平方向", "垂直方向", "圆周方式"})
        m_mode->addItem(QString::fromUtf8(item));
    m_horizontal = CountBox(this, "horizontal");
    m_vertical = CountBox(this, "vertical");
    m_basePoint = new QLabel(QString::fromUtf8("未确定"), this);
    m_fitWindow = new QCheckBox(QString::fromUtf8("填充窗口显示"), this);
    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("方式"), m_mode);
    form->addRow(QString::fromUtf8("水平数量"), m_horizontal);
    form->addRow(QString::fromUtf8("垂直数量"), m_vertical);
    form->addRow(QString::fromUtf8("当前基点"), m_basePoint);
    auto* hint = new QLabel(QString::fromUtf8("请在右边的视场中点击鼠标左键选择阵列基点"), this);
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromUtf8("好了"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("放弃"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgArrangeNew::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_fitWindow, &QCheckBox::toggled, this, &CDlgArrangeNew::OnFitWindow);
    auto* settings = new QVBoxLayout;
    settings->addLayout(form);
    settings->addWidget(hint);
    settings->addWidget(m_fitWindow);
    settings->addStretch();
    settings->addWidget(buttons);
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    auto* view = new QGridLayout;
    view->addWidget(m_vBar, 0, 1);
    view->addWidget(m_hBar, 1, 0);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(settings);
    layout->addLayout(view, 1);

    // The canvas may fail to be created. Everything that draws, scrolls or reacts to clicks is set
    // up only inside this branch, and m_scroll stays null otherwise.
    m_canvas = CreateCanvasWindow(m_editor.get(), this, "my_arrange_new", -1, -1,
                                  QRect(0, 0, kCanvasWidth, kCanvasHeight));
    if (m_canvas) {
        m_canvas->setMinimumSize(kCanvasWidth, kCanvasHeight);
        view->addWidget(m_canvas, 0, 0);
        m_editor->SetDisplaySize(kCanvasWidth, kCanvasHeight, 0);
        // The sight format is taken from the frame before the frame is fed, so the canvas's image
        // format matches what it then shows. Without a frame only the background is drawn.
        if (m_frame) {
            m_editor->SetSightFormat(zkiGetImageType(m_frame), zkiGetWidth(m_frame), zkiGetHeight(m_frame));
            m_editor->FeedFrame(m_frame, 0);
        }
        m_editor->SetUserCursorType(2, 0);
        m_editor->SetBackgroundStyle(0xFFFFFF, 0);
        m_editor->SetEditionState(1);  // nothing on this canvas moves
        m_editor->SetZikLogoVisible(0, 0);
        m_scroll = new CanvasScrollBars(m_editor.get(), m_canvas, m_hBar, m_vBar);
    }
    // The source is deselected and shown alone, because GenerateCopies places only the source
    // while no base point has been picked.
    if (m_source) {
        m_source->SetSelectState(0);
        GenerateCopies(0, 0);
    }
    // Fit mode starts on, and OnFitWindow is also called directly so the scroll bars take that
    // state as the dialog is built.
    m_fitWindow->setChecked(true);
    OnFitWindow();
}

CDlgArrangeNew::~CDlgArrangeNew()
{
    // Order matters here. The canvas lets go of every object first, and its delegate is cleared
    // before it is deleted so it cannot call back into the editor. The copies are destroyed last,
    // once nothing shows them.
    m_editor->RemoveAll(nullptr);  // the canvas only borrows the copies and the source
    if (m_canvas) {
        m_canvas->SetDelegate(nullptr);
        delete m_canvas;
        m_canvas = nullptr;
    }
    m_editor->Destroy();
    ClearCopies();
}

bool CDlgArrangeNew::event(QEvent* event)
{
    // Only the origin-picked message is taken here. It is consumed (true), and its lParam is split
    // back into signed x and y the way PackPoint packed them. Every other event goes to QDialog.
    if (auto* message = dynamic_cast<CAppMessageEvent*>(event); message && message->Message() == MsgArrangeOriginPicked) {
        const std::intptr_t p = message->LParam();
        OnOriginPicked(static_cast<std::int16_t>(p & 0xFFFF), static_cast<std::int16_t>((p >> 16) & 0xFFFF));
        return true;
    }
    return QDialog::event(event);
}

void CDlgArrangeNew::OnFitWindow()
{
    if (m_scroll)
        m_scroll->SetFit(m_fitWindow->isChecked());
}

void CDlgArrangeNew::OnOriginPicked(int x, int y)
{
    // Without a canvas nothing is laid out and the pick state stays unchanged.
    if (!m_canvas)
        return;
    // This is set before the layout so GenerateCopies takes the copy branch; from now on OK is
    // allowed.
    m_picked = true;
    GenerateCopies(x, y);
}

void CDlgArrangeNew::ClearCopies()
{
    for (auto& copy : m_copies)
        copy->Destroy(0);
    m_copies.clear();
}

void CDlgArrangeNew::GenerateCopies(int x, int y)
{
    // The canvas is emptied first so it never holds a copy that ClearCopies is about to destroy.
    // The base is converted from window to canvas coordinates, and that is what the label shows.
    m_editor->RemoveAll(nullptr);
    const __zk_point_ base = zkgConvertPointToCanvasEx(m_editor->GetDC(), {x, y});
    // Before the first pick only the source is shown. After it, only the copies are placed on the
    // canvas and the source itself is not.
    if (m_source && !m_picked) {
        m_editor->AddUC(m_source, 0);
    } else if (m_source) {
        ClearCopies();
        // ArrangeMoves gives one offset per copy from the source's rectangle, the base, the chosen
        // kind and the two counts as they are now. Each clone is moved by its offset. A clone that
        // fails is skipped, so Copies() can hold fewer entries than there are offsets. The vector
        // owns each copy and the canvas only borrows it.
        const std::vector<__zk_point_> moves = ArrangeMoves(m_source->GetCurRect(), base, m_mode->currentIndex(),
                                                            m_horizontal->value(), m_vertical->value());
        m_copies.reserve(moves.size());
        for (const __zk_point_& move : moves) {
            std::unique_ptr<CUCObj> copy(m_source->Clone(nullptr));
            if (!copy)
                continue;
            copy->Move(move.x, move.y);
            m_editor->AddUC(copy.get(), 0);
            m_copies.push_back(std::move(copy));
        }
    }
    m_editor->Refresh(3);
    m_basePoint->setText(QStringLiteral("%1,%2").arg(base.x).arg(base.y));
}

CUCObj* CDlgArrangeNew::FindNearestCopy() const
{
    if (!m_source)
        return nullptr;
    // Distance is measured between top-left corners. Example: with the source at (10,10) and
    // copies at (10,10) and (60,10), the distances are 0 and 50, so the first copy is picked.
    // Among equal distances the earlier copy wins because the test is strict. With no copies the
    // result is null.
    const __zk_rect s = m_source->GetCurRect();
    CUCObj* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& copy : m_copies) {
        const __zk_rect r = copy->GetCurRect();
        const float dx = static_cast<float>(s.left - r.left), dy = static_cast<float>(s.top - r.top);
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < best) {
            best = distance;
            nearest = copy.get();
        }
    }
    return nearest;
}

void CDlgArrangeNew::OnOK()
{
    // Before a pick, or without a canvas, OK leaves the dialog open and changes nothing.
    if (!m_canvas || !m_picked)
        return;
    if (CUCObj* nearest = FindNearestCopy()) {
        // The copy leaves the canvas before it is destroyed. The loop stops at once because erase
        // invalidates the iterator. The copies that remain are what Copies() hands back after
        // accept.
        m_editor->RemoveUC(nearest, nullptr);
        for (auto it = m_copies.begin(); it != m_copies.end(); ++it) {
            if (it->get() == nearest) {
                (*it)->Destroy(0);
                m_copies.erase(it);
                break;
            }
        }
    }
    accept();
}
