// The record pane: its table, the buttons a run locks, the context menu and the export.
#include "CPaneRecord.h"

#include "AppGlobals.h"
#include "FileDialogSeam.h"
#include "MessageBoxSeam.h"
#include "RecordTableModel.h"

#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

CPaneRecord::CPaneRecord(QWidget* parent) : QDockWidget(QStringLiteral("检测记录"), parent)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new RecordTableModel(this);
    m_model->SetSettings(ReadRecordSettings());
    m_view = new QTableView(page);
    m_view->setObjectName(QStringLiteral("recordTable"));
    m_view->setModel(m_model);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // no per-row measuring on long runs
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // exec blocks, so the export runs while the menu is open; focus returns to the table after the
    // menu closes.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("导出(&E)")), &QAction::triggered, this, &CPaneRecord::OnExport);
        menu.exec(m_view->viewport()->mapToGlobal(at));
        m_view->setFocus();
    });
    // Column widths are applied again after every model reset, because a reset can change the
    // column count. The first two columns get 43 and 88 pixels and every later one 68. For
    // example, five columns become 43, 88, 68, 68, 68.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        const int widths[] = {43, 88};
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_view->setColumnWidth(c, c < 2 ? widths[c] : 68);
    });
    layout->addWidget(m_view);
    m_export = new QPushButton(QStringLiteral("导出"), page);
    m_setup = new QPushButton(QStringLiteral("设置"), page);
    m_export->hide();  // the buttons only follow the run's lock
    m_setup->hide();
    setWidget(page);
    // The first columns are built right away for the task type that holds when the pane is made,
    // with no store.
    ResetColumns(InspectTaskType.load(), nullptr);
}

void CPaneRecord::ResetColumns(int taskType, CAppVarsManager* store)
{
    // The database path is rebuilt from AppFolder on each call, so it follows the folder's current
    // value.
    m_model->ResetColumns(taskType, store, (AppFolder + QStringLiteral("/appvars.zoldb")).toStdString());
}

void CPaneRecord::AddRecord(CAppVarsManager* store)
{
    // A null store asserts in debug builds and is ignored otherwise. The view scrolls to the
    // bottom only when the model reports that a row was added.
    Q_ASSERT(store);
    if (store && m_model->AddRecord(*store))
        m_view->scrollToBottom();
}

// A null store is handled the same way as in AddRecord; the model decides what undoing means.
void CPaneRecord::UndoLastRecord(CAppVarsManager* store)
{
    Q_ASSERT(store);
    if (store)
        m_model->UndoLastRecord(*store);
}

// Both buttons are disabled while a run is going and enabled when it is not; they stay hidden in
// either case.
void CPaneRecord::LockButtons(bool running)
{
    m_export->setEnabled(!running);
    m_setup->setEnabled(!running);
}

// An empty model shows an information notice in place of the dialog. A cancelled dialog does
// nothing, and only a failed export shows the error.
void CPaneRecord::OnExport()
{
    if (m_model->rowCount() == 0) {
        ShowMessage(QStringLiteral("当前没有记录数据，不保存。"), MsgButtons::Ok, MsgIcon::Information,
                    QStringLiteral("温馨提示"));
        return;
    }
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = QtFilterFromWindows(QStringLiteral("%1测量记录文件|*.txt||").arg(AppName));
    request.defaultSuffix = QStringLiteral("txt");
    const FileDialogAnswer answer = AskFileDialog(request);
    if (answer.Accepted() && !m_model->ExportRecords(answer.path))
        ShowMessage(QStringLiteral("保存记录时发生错误"), MsgButtons::Ok, MsgIcon::None);
}
