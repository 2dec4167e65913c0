// The record table's rows, columns, record file lines and export.
#include "RecordTableModel.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CAppVarsManager.h"
#include "ProfileKeys.h"
#include "Settings.h"
#include "TextCodec.h"
#include "TextFileWriter.h"

#include <cstring>

using namespace ProfileKeys;

namespace {

// Shared by the per-row time cell and the export header, so both show times in the same format.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Visits the store's entries in index order, skipping null entries and those whose outputFlag is
// off. Headings, row cells and undo all walk the store this way, so their columns line up while
// the flags stay the same.
template <typename Visit>
void ForEachFlagged(const CAppVarsManager& store, Visit visit)
{
    for (int i = 0; i < store.GetCount(); ++i)
        if (__avm_field_* v = store.GetAt(i); v && v->outputFlag)
            visit(v);
}

}  // namespace

RecordSettings ReadRecordSettings()
{
    RecordSettings s;
    // Any non-zero stored integer turns the option on.
    s.saveRecord = ReadProfileInt(kSaveRecord) != 0;
    s.oneFilePerRecord = ReadProfileInt(kOneFilePerRecord) != 0;
    s.recordPath = ReadProfileText(kRecordPath);
    return s;
}

QString RecordFolder(const QString& recordPath, const QString& programFolder)
{
    // Both an empty setting and the exact text "records" mean the program folder's own "records"
    // subfolder. Any other text is returned unchanged, so "d:/rec" stays "d:/rec".
    if (recordPath.isEmpty() || recordPath == QStringLiteral("records"))
        return programFolder + QStringLiteral("/records");
    return recordPath;
}

QString RecordFilePath(const QString& folder, const QString& stamp, int row, bool oneFilePerRecord)
{
    // With folder "/app/records", stamp "S" and row 3, this gives "/app/records/datS_3.txt".
    // Without one file per record, every row of the run shares "/app/records/datS.txt".
    if (oneFilePerRecord)
        return QStringLiteral("%1/dat%2_%3.txt").arg(folder, stamp).arg(row);
    return QStringLiteral("%1/dat%2.txt").arg(folder, stamp);
}

RecordTableModel::RecordTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_clock([] { return QDateTime::currentDateTime(); })
{
}

void RecordTableModel::ResetColumns(int taskType, const CAppVarsManager* store, const std::string& varsPath)
{
    // Both buffers are shrunk as well as cleared, so BufferBytes drops back after a long run.
    beginResetModel();
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_rowStart.clear();
    m_rowStart.shrink_to_fit();
    m_headings = {QStringLiteral("序号"), QStringLiteral("时间")};
    CAppVarsManager own;
    // A private store is opened only when no store is given. It is closed below, before the
    // function returns.
    if (!store && own.Open(varsPath, taskType))
        store = &own;
    if (store && store->IsOpen())
        ForEachFlagged(*store, [this](const __avm_field_* v) { m_headings << QString::fromStdString(v->displayName); });
    own.Close();
    // A new stamp is taken on every reset, so each run's record files get new names.
    m_stamp = m_clock().toString(QStringLiteral("yyyyMMddHHmmss"));
    m_taskType = taskType;
    endResetModel();
}

bool RecordTableModel::AddRecord(const CAppVarsManager& store)
{
    if (store.GetCategory() != m_taskType)
        return false;
    // The new row's index is taken before its offset is pushed. It is therefore both the insert
    // position and, plus one, the sequence number in column 0.
    const int row = static_cast<int>(m_rowStart.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rowStart.push_back(static_cast<std::uint32_t>(m_cells.size()));
    const auto append = [this](const std::string& text) {
        m_cells += text;
        m_cells += '\0';
    };
    // Every row starts with the sequence number and the time. The flagged values follow in the
    // same order as the headings that ResetColumns built.
    append(std::to_string(row + 1));
    append(m_clock().toString(kTimeFormat).toStdString());
    ForEachFlagged(store, [&](const __avm_field_* v) { append(store.GetValueText(v->name, v->index)); });
    endInsertRows();
    // The row is written to the record file only after the view has been told about it.
    // AppendRecordFile writes the last row, which is this one.
    if (m_settings.saveRecord)
        AppendRecordFile();
    return true;
}

bool RecordTableModel::UndoLastRecord(CAppVarsManager& store)
{
    if (store.GetCategory() != m_taskType || m_rowStart.empty())
        return false;
    const int row = static_cast<int>(m_rowStart.size()) - 1;
    if (store.IsOpen()) {
        // Columns 0 and 1 hold the sequence number and the time, so the flagged values start at
        // column 2.
        int column = 2;
        ForEachFlagged(store, [&](__avm_field_* v) { store.SetFromText(v, Cell(row, column++).toStdString()); });
    }
    beginRemoveRows(QModelIndex(), row, row);
    // Cutting the buffer back to the last row's start drops all of that row's cells. The record
    // file is not touched.
    m_cells.resize(m_rowStart.back());
    m_rowStart.pop_back();
    endRemoveRows();
    return true;
}

QString RecordTableModel::Cell(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_rowStart.size()) || column < 0)
        return QString();
    // A row ends where the next row starts; the last row ends at the end of the buffer. With
    // offsets {0, 9}, row 0 spans bytes 0 to 8.
    const std::size_t end = row + 1 < static_cast<int>(m_rowStart.size()) ? m_rowStart[static_cast<std::size_t>(row) + 1]
                                                                            : m_cells.size();
    std::size_t at = m_rowStart[static_cast<std::size_t>(row)];
    // Each step skips past one cell's terminating zero byte. With "1\0t\0", column 1 starts at
    // byte 2.
    for (int c = 0; c < column && at < end; ++c)
        at = m_cells.find('\0', at) + 1;
    if (at >= end)
        return QString();  // a row made before a variable was flagged has fewer cells
    // The cell's text ends at its zero byte, so only that one cell is read.
    return QString::fromUtf8(m_cells.c_str() + at);
}

std::string RecordTableModel::RecordLine(int row) const
{
    std::string line;
    // Every heading column is written, even when the row holds fewer cells, so missing cells come
    // out as empty fields. Each cell is converted to GBK on its own.
    for (int c = 0; c < m_headings.size(); ++c)
        line += TextCodec::Utf8ToGbk(Cell(row, c).toStdString()) + ", \t";
    return line + "\r\n";
}

bool RecordTableModel::AppendRecordFile()
{
    const int rows = static_cast<int>(m_rowStart.size());
    if (rows <= 0)
        return false;
    // The row count doubles as the file number, so row N of the table (sequence number N) goes to
    // "dat<stamp>_N.txt" when each record has its own file.
    const QString path = RecordFilePath(RecordFolder(m_settings.recordPath, AppFolder), m_stamp, rows,
                                        m_settings.oneFilePerRecord);
    const RecordWriteStatus status = WriteRecordLine(path, RecordLine(rows - 1), m_settings.oneFilePerRecord);
    // A file that could not be opened and a failed write get different log lines. Only the write
    // status is returned.
    if (!status.opened)
        PostLog(-1, QStringLiteral("无法打开或创建数据记录错误：%1").arg(path));
    else if (!status.ok)
        PostLog(-1, QStringLiteral("文件操作错误,错误码：%1").arg(status.error));
    return status.ok;
}

bool RecordTableModel::ExportRecords(const QString& path) const
{
    // A line of 57 '#' characters frames the header block above and below.
    const QString hashes(57, QLatin1Char('#'));
    QStringList lines{hashes, QStringLiteral("# Quelmark(又名Velto)测量记录输出"),
                      QStringLiteral("#导出日期: ") + m_clock().toString(kTimeFormat), hashes};
    QString heading;
    for (const QString& h : m_headings)
        heading += h.left(255) + QStringLiteral(", \t");
    lines << heading;
    for (int r = 0; r < rowCount(); ++r) {
        QString line;
        for (int c = 0; c < m_headings.size(); ++c)
            line += Cell(r, c) + QStringLiteral(", \t");
        lines << line;
    }
    // Unlike RecordLine, the lines are kept as QStrings here and converted as a whole by
    // WriteGbkLines.
    return WriteGbkLines(path, lines);
}

int RecordTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rowStart.size());
}

int RecordTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_headings.size(); }

QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    // Column 0, the sequence number, is centred; every other column is left-aligned and vertically
    // centred.
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    return Cell(index.row(), index.column());
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and out-of-range sections fall back to the base class's
    // defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headings.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_headings[section];
}
