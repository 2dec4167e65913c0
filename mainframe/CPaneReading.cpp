// The readings pane: its list, the context menu and the export.
#include "CPaneReading.h"

#include "AppGlobals.h"
#include "FileDialogSeam.h"
#include "MessageBoxSeam.h"

#include <QDateTime>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>

CPaneReading::CPaneReading(QWidget* parent) : QDockWidget(QStringLiteral("控件读数"), parent)
{
    // Starts with four columns and no rows: caption, reading name, value and type, the same order
    // in which ShowRows fills them.
    m_list = new QTableWidget(0, 4, this);
    m_list->setObjectName(QStringLiteral("readingList"));
    m_list->setAccessibleName(windowTitle());  // screen readers and outside drivers find it by the pane's name
    m_list->setHorizontalHeaderLabels({QStringLiteral("控件"), QStringLiteral("读数名"), QStringLiteral("读数值"),
                                       QStringLiteral("类型")});
    // Pixel widths of the four columns, indexed by column number.
    const int widths[] = {51, 61, 88, 86};
    for (int c = 0; c < 4; ++c)
        m_list->setColumnWidth(c, widths[c]);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu lives on the stack and exec blocks until it closes, so OnExport runs inside exec;
    // focus goes back to the list afterwards.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("导出(&E)")), &QAction::triggered, this, &CPaneReading::OnExport);
        menu.exec(m_list->viewport()->mapToGlobal(at));
        m_list->setFocus();
    });
    setWidget(m_list);
}

// Rebuilds the whole list from the table. setRowCount drops any surplus rows, and every cell gets
// a new item that replaces the old one.
void CPaneReading::ShowRows()
{
    const std::vector<ReadingRow>& rows = m_table.Rows();
    m_list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ReadingRow& row = rows[static_cast<std::size_t>(r)];
        const QString texts[] = {row.caption, row.tag, row.value, row.typeName};
        for (int c = 0; c < 4; ++c)
            m_list->setItem(r, c, new QTableWidgetItem(texts[c]));
    }
}

// Rewrites only the value column of rows already shown. Rows beyond the list's row count wait for
// the next ShowRows, and a missing cell is skipped.
void CPaneReading::ShowValues()
{
    const std::vector<ReadingRow>& rows = m_table.Rows();
    for (int r = 0; r < static_cast<int>(rows.size()) && r < m_list->rowCount(); ++r)
        if (QTableWidgetItem* item = m_list->item(r, 2))
            item->setText(rows[static_cast<std::size_t>(r)].value);
}

// BindView, Refresh and ClearView can change which rows exist, so each one rebuilds the list;
// UpdateReadingValues changes only values.
void CPaneReading::BindView(CWindowDelegate* view)
{
    m_table.BindView(view);
    ShowRows();
}

void CPaneReading::Refresh()
{
    m_table.Refresh();
    ShowRows();
}

void CPaneReading::UpdateReadingValues()
{
    m_table.UpdateValues();
    ShowValues();
}

void CPaneReading::ClearView()
{
    m_table.ClearView();
    ShowRows();
}

// The Windows-style filter is turned into a Qt filter. A cancelled dialog does nothing, and the
// export is stamped with the current time.
void CPaneReading::OnExport()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = QtFilterFromWindows(QStringLiteral("%1控件读数文件|*.txt||").arg(AppName));
    request.defaultSuffix = QStringLiteral("txt");
    const FileDialogAnswer answer = AskFileDialog(request);
    if (!answer.Accepted())
        return;
    if (!ExportReadings(answer.path, m_table.Rows(), QDateTime::currentDateTime()))
        ShowMessage(QStringLiteral("文件导出失败！"), MsgButtons::Ok, MsgIcon::None, AppName);
}
