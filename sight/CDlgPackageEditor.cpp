// The inspection-package editor: a sight's current frame on a canvas of its own.
#include "CDlgPackageEditor.h"

#include "CCanvasWidget.h"
#include "CRealView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

namespace {

// The id becomes the object name "button<id>". No button is auto-default, so Enter does not press
// whichever one has focus.
QPushButton* Button(QWidget* parent, const char* text, int id, bool checkable = false)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->setCheckable(checkable);  // a check box drawn as a push button
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CDlgPackageEditor::CDlgPackageEditor(CWindowDelegate* source, QWidget* parent)
    : QDialog(parent), m_view(std::make_unique<CRealView>()), m_source(source)
{
    setObjectName(QStringLiteral("CDlgPackageEditor"));
    setWindowTitle(QStringLiteral("编辑检测包"));
    setSizeGripEnabled(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list1025"));
    m_list->setMaximumWidth(180);
    // Of these buttons only the save button is connected, to OnSave.
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {Button(this, "参数", 1207), Button(this, "移除", 1044),
                                Button(this, "刷新", 1208), Button(this, "移动", 1230, true),
                                Button(this, "实际", 1231, true)})
        buttons->addWidget(button);
    buttons->addStretch();
    QPushButton* save = Button(this, "保存", 1232);
    buttons->addWidget(save);
    buttons->addWidget(Button(this, "保存退出", 1209));
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_list, 0, 0);
    grid->addLayout(buttons, 1, 0, 1, 2);
    // Column 1 is kept for the canvas, which OnInitDialog adds on first show; its stretch gives
    // the canvas the extra width.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    resize(652, 414);
    connect(save, &QPushButton::clicked, this, &CDlgPackageEditor::OnSave);
}

CDlgPackageEditor::~CDlgPackageEditor()
{
    // The delegate is cleared before the canvas is deleted so the canvas cannot call into the view
    // as it goes. The view is destroyed after that.
    if (m_canvas) {
        m_canvas->SetDelegate(nullptr);
        delete m_canvas;
        m_canvas = nullptr;
    }
    m_view->Destroy();
}

void CDlgPackageEditor::showEvent(QShowEvent* event)
{
    // The canvas is built before the base show handling so it is already in the layout when the
    // dialog first appears. Later shows add nothing.
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgPackageEditor::OnInitDialog()
{
    if (m_initialised)
        return;
    // This is set before the canvas is created, so a failed creation is not retried on the next
    // show.
    m_initialised = true;
    m_canvas = CreateCanvasWindow(m_view.get(), this, "my_package_editor", -1, -1, QRect(0, 0, 480, 360));
    if (!m_canvas)
        return;
    m_canvas->setMinimumSize(160, 120);
    // The constructor installed a QGridLayout, so this cast holds; the canvas takes the cell
    // beside the list.
    static_cast<QGridLayout*>(layout())->addWidget(m_canvas, 0, 1);
    if (m_source) {
        // Format and frame are read while the source's frame is locked, and the unlock follows on
        // every path through this block.
        m_source->LockFrame(0);  // a camera may be feeding the sight
        m_view->SetSightFormat(m_source->GetImageType(), m_source->GetImageWidth(), m_source->GetImageHeight());
        if (ZkImage frame = m_source->GetCurFrame())
            m_view->FeedFrame(frame, 0);
        m_source->UnlockFrame(0);
    }
    m_view->SetBackgroundStyle(0xFFFFFF, 0);
    m_view->SetDesignMode(0, 0);
    m_view->SetZikLogoVisible(0, 0);
    m_view->SetViewMode(3, 1);
}

void CDlgPackageEditor::OnSave() {}
