// Writing the panes' text files: whole exports through a temporary file, record lines appended whole.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

/// Writes every line in GBK followed by CR LF into a temporary file beside `path`, synced and
/// renamed over `path`. False when any write, the sync or the rename fails; the old file then
/// stays as it was. Thread: any.
bool WriteGbkLines(const QString& path, const QStringList& lines);

/// The outcome of one record line.
struct RecordWriteStatus {
    bool ok = false;
    bool opened = false;  ///< false: the file could not be opened or created
    int error = 0;        ///< errno of the failed write, seek or close
};

/// Writes `bytes` to `path` as one whole line: appended with O_APPEND, or into a fresh file with
/// `truncate`. A short or failed write truncates the file back to its old length (a fresh file
/// is removed), so no half line stays. Before appending, a file that does not end with CR LF is
/// cut back to its last CR LF: a line that a kill left half written is dropped, never glued to the
/// next. Thread: any.
RecordWriteStatus WriteRecordLine(const QString& path, const std::string& bytes, bool truncate);
