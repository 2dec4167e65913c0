// Temporary image names and the tmp-folder clean-up.
#include "TempFiles.h"

#include "AppGlobals.h"
#include "NumberText.h"
#include "TickCount.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cassert>
#include <cmath>

namespace {
QString TmpFolder() { return AppFolder + QStringLiteral("/tmp"); }
}  // namespace

QString FormatTempImagePath(const QString& sightName, std::uint32_t tick)
{
    return QStringLiteral("%1/__%2_%3.bm_").arg(TmpFolder(), sightName).arg(static_cast<std::int32_t>(tick));
}

std::uint32_t MakeTempImagePath(const QString& sightName, QString* path)
{
    assert(!sightName.isEmpty());
    const std::uint32_t tick = GetTickCount();
    if (path)
        *path = FormatTempImagePath(sightName, tick);
    return tick;
}

QString TempFilePattern(const QString& sightName) { return QStringLiteral("%1/__%2_*.*").arg(TmpFolder(), sightName); }

QString TempImagePattern(const QString& sightName)
{
    return QStringLiteral("%1/__%2_*.bm_").arg(TmpFolder(), sightName);
}

std::uint32_t TickOfTempImage(const QString& path)
{
    QString stem = path.left(std::max<qsizetype>(0, path.size() - 4));
    stem = stem.mid(stem.lastIndexOf(QLatin1Char('_')) + 1);
    const double value = NumberText::ParseDouble(stem.toStdString());
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return 0;  // no 64-bit integer to take the low half of
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

bool IsProgramTempFileName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:__.+_-?\\d+\\.(?:bm_|tx_)"
        "|zol_clipboard\\.bmp|share_clip_board\\.bm_|zolprocscri\\.tmp"
        "|Mockgrab\\d+\\.bmp|[A-Za-z][A-Za-z0-9_]*\\.bmp|fj-?\\d+\\.jpg)$"));
    return pattern.match(fileName).hasMatch();
}

int DeleteProgramTempFiles(const QString& folder)
{
    int deleted = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (IsProgramTempFileName(name) && QFile::remove(dir.filePath(name)))
            ++deleted;
    }
    return deleted;
}
