// The log page's line list.
#include "LogPageModel.h"

QString CutScriptPath(QString text)
{
    // The names are tried in this order, each on the text left by the ones before; a name that is
    // absent or at position 0 leaves the text as it is.
    static const char* const names[] = {"zolprocscri.tmp", "zolelem2scri.esi", "scri4m.esi"};
    for (const char* name : names) {
        const QLatin1String needle(name);
        const qsizetype at = text.indexOf(needle, 0, Qt::CaseSensitive);
        if (at > 0)
            text = text.mid(at + needle.size() + 1);  // the separator after the name goes too
    }
    return text;
}

void LogPageModel::AddLine(int, QString text)
{
    text = CutScriptPath(std::move(text));
    // The oldest line is the last row, so it is removed with its own remove notification before
    // the insert, which keeps the list at kMaxLines.
    if (m_lines.size() >= kMaxLines) {
        const int last = static_cast<int>(m_lines.size()) - 1;
        beginRemoveRows(QModelIndex(), last, last);
        m_lines.removeLast();
        endRemoveRows();
    }
    // New lines always go in at row 0, which is why the newest line is on top.
    beginInsertRows(QModelIndex(), 0, 0);
    m_lines.prepend(std::move(text));
    endInsertRows();
}

QString LogPageModel::CopyText() const
{
    QString all;
    for (const QString& line : m_lines)
        all += line + QStringLiteral("\r\n");
    return all;
}

void LogPageModel::Clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

int LogPageModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invalid root index has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant LogPageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    // The tooltip shows the same text as the row; any other role gives an empty variant.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_lines.at(index.row());
    return {};
}
