// Matching and purging the run's file names.
#include "RunFileNames.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

QRegularExpression PatternFor(RunFileKind kind, const QString& sight)
{
    // The sight is escaped so that characters such as '.' or '+' in a sight name match themselves
    // and do not act as pattern syntax.
    const QString s = QRegularExpression::escape(sight);
    switch (kind) {
    case RunFileKind::InspectionImage:
        // The pattern is anchored at both ends, so "cam1_<14 digits>_-2.png" matches but a longer
        // name that merely contains it does not; the trailing number may be negative.
        return QRegularExpression(QStringLiteral("^%1_\\d{14}_-?\\d+\\.[A-Za-z]+$").arg(s));
    case RunFileKind::TempFile: return QRegularExpression(QStringLiteral("^__%1_\\d+\\.(bm_|tx_)$").arg(s));
    case RunFileKind::RecordFile: return QRegularExpression(QStringLiteral("^dat\\d{14}(_\\d+)?\\.txt$"));
    }
    return {};
}

}  // namespace

bool MatchesRunFileName(RunFileKind kind, const QString& fileName, const QString& sight)
{
    // Image and temp names embed the sight, so an empty sight matches nothing rather than matching
    // the files of every sight.
    if (kind != RunFileKind::RecordFile && sight.isEmpty())
        return false;
    return PatternFor(kind, sight).match(fileName).hasMatch();
}

int PurgeRunFiles(const QString& folder, RunFileKind kind, const QString& sight)
{
    // An empty folder is refused because an empty QDir path stands for the current directory.
    if (folder.isEmpty() || (kind != RunFileKind::RecordFile && sight.isEmpty()))
        return 0;
    const QDir dir(folder);
    const QRegularExpression pattern = PatternFor(kind, sight);
    int deleted = 0;
    // Only entries directly in the folder are listed, hidden and system files included; a file
    // that fails to delete is not counted.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (pattern.match(name).hasMatch() && QFile::remove(dir.filePath(name)))
            ++deleted;
    return deleted;
}
