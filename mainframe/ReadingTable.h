// The readings of the active sight's elements as rows: caption, reading name, value text, type name.
#pragma once

#include <QString>

#include <vector>

class CWindowDelegate;
class QDateTime;
class ZkReadings;

struct ReadingRow {
    QString caption;
    QString tag;
    QString value = QStringLiteral("0");
    QString typeName;
};

/// "整数" ... "椭圆" for types 0..9, "未知" otherwise.
QString ReadingTypeName(int type);
/// Every element of reading `index` as its type writes it, each followed by ", "; "忽略" for a
/// reading marked ignored.
QString ReadingValueText(const ZkReadings* record, int index);

/// The rows of one bound view (borrowed; unbind it before it is freed). Reads the view's objects
/// under its UI lock, which the tools hold while they write their readings. Thread: GUI.
class ReadingTable {
public:
    /// Keeps the view and rebuilds the rows and values; null empties the table.
    void BindView(CWindowDelegate* view);
    /// Rebuilds the rows, then their values.
    void Refresh();
    /// Rewrites the value of every row; the rows stay.
    void UpdateValues();
    /// Forgets the view and empties the table.
    void ClearView();

    CWindowDelegate* View() const { return m_view; }
    const std::vector<ReadingRow>& Rows() const { return m_rows; }

private:
    void BuildRows();
    CWindowDelegate* m_view = nullptr;
    std::vector<ReadingRow> m_rows;
};

/// Writes the export file: four header lines with `now`, the captions of the first three
/// columns, then one line per row, GBK with CR LF. Through a temporary file: false when any
/// write or the final rename fails, and the old file then stays as it was.
bool ExportReadings(const QString& path, const std::vector<ReadingRow>& rows, const QDateTime& now);
