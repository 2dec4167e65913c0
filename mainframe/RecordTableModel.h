// The record table: one row per successful inspection cycle, its record file and its export.
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CAppVarsManager;

/// The record settings, read once when the page is made.
struct RecordSettings {
    bool saveRecord = false;
    bool oneFilePerRecord = false;
    QString recordPath = QStringLiteral("records");
};
RecordSettings ReadRecordSettings();

/// The folder of the record files: AppFolder's "records" for "" or exactly "records", else the
/// setting unchanged.
QString RecordFolder(const QString& recordPath, const QString& programFolder);
/// "<folder>/dat<stamp>.txt", or "<folder>/dat<stamp>_<row>.txt" with one file per record.
QString RecordFilePath(const QString& folder, const QString& stamp, int row, bool oneFilePerRecord);

/// Rows live in one text buffer (cells ended by a zero byte) with one offset per row, so a run
/// of any length costs its texts and four bytes a row. Thread: GUI.
class RecordTableModel : public QAbstractTableModel {
public:
    using Clock = std::function<QDateTime()>;

    explicit RecordTableModel(QObject* parent = nullptr);

    void SetClock(Clock clock) { m_clock = std::move(clock); }
    void SetSettings(const RecordSettings& settings) { m_settings = settings; }
    const RecordSettings& Settings() const { return m_settings; }

    /// Empties the table and builds "序号", "时间" and one column per flagged variable of `store`,
    /// or of a private store on `varsPath` when `store` is null; takes a new stamp.
    void ResetColumns(int taskType, const CAppVarsManager* store, const std::string& varsPath);
    /// A row from a store of the table's task type (else nothing), then the record file when saving.
    bool AddRecord(const CAppVarsManager& store);
    /// Writes the last row's cells back into an open store and deletes the row; the record file
    /// stays. False (nothing changed) for another task type or an empty table.
    bool UndoLastRecord(CAppVarsManager& store);
    /// Appends the last row to the record file; failures are posted as log lines.
    bool AppendRecordFile();
    /// The whole table under its export header; false (old file kept) on any failure.
    bool ExportRecords(const QString& path) const;

    int TaskType() const { return m_taskType; }
    QString Stamp() const { return m_stamp; }
    QStringList Headings() const { return m_headings; }
    QString Cell(int row, int column) const;
    /// Every cell of the row followed by ", \t", then CR LF, in GBK.
    std::string RecordLine(int row) const;
    std::size_t BufferBytes() const { return m_cells.capacity() + m_rowStart.capacity() * sizeof(std::uint32_t); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Clock m_clock;
    RecordSettings m_settings;
    int m_taskType = -1;
    QString m_stamp;
    QStringList m_headings;
    std::string m_cells;                // UTF-8 cells, each ended by '\0', row after row
    std::vector<std::uint32_t> m_rowStart;  // offset of each row's first cell in m_cells
};
