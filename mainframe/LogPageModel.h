// The log page's lines: newest first, at most 257, with generated script paths cut off the front.
#pragma once

#include <QAbstractListModel>
#include <QStringList>

/// Thread: GUI (the owner's). Lines arrive only through the main window's log-line handler.
class LogPageModel : public QAbstractListModel {
public:
    static constexpr int kMaxLines = 257;

    using QAbstractListModel::QAbstractListModel;

    /// Adds one line on top; the oldest goes first when the page is full. The level is not shown.
    void AddLine(int level, QString text);
    /// Every line, top to bottom, each followed by "\r\n"; empty when there are none.
    QString CopyText() const;
    void Clear();

    const QStringList& Lines() const { return m_lines; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList m_lines;  // index 0 is the newest line
};

/// Cuts everything up to and one character past each generated script name that does not open the
/// text ("zolprocscri.tmp", then "zolelem2scri.esi", then "scri4m.esi"), so an interpreter error
/// keeps its line number and message but loses the temporary file's path.
QString CutScriptPath(QString text);
