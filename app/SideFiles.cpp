// Names for files kept beside the ones they stand for.
#include "SideFiles.h"

#include <QFileInfo>

QString FreeSideFilePath(const QString& folder, const QString& stem, const QString& tag, const QString& suffix,
                         const QDateTime& when)
{
    const QString base = QStringLiteral("%1/%2-%3-%4").arg(folder, stem, tag, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = base + QLatin1Char('.') + suffix;
    // Numbering starts at 2 because the bare name counts as the first; with the bare name and "-2"
    // both taken, the result ends in "-3.suffix".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1-%2.%3").arg(base).arg(n).arg(suffix);
    return path;
}
