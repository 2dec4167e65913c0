// Temporary image names and the tmp-folder clean-up.
#include "TempFiles.h"

#include "AppGlobals.h"
#include "NumberText.h"
#include "SaveCopies.h"
#include "TickCount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cassert>
#include <cmath>

namespace {
// Every name and pattern below is built under this folder, taken fresh from AppFolder at each
// call.
QString TmpFolder() { return AppFolder + QStringLiteral("/tmp"); }
}  // namespace

QString FormatTempImagePath(const QString& sightName, std::uint32_t tick)
{
    // The tick is formatted through int32, so 4294967295 is written as "-1"; TickOfTempImage wraps
    // it back, and the name pattern in IsProgramTempFileName allows the minus sign.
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
    // Drops the four-character extension and keeps what follows the last underscore, so a sight
    // name with "_" in it does not matter: ".../__a_b_-5.bm_" gives "-5", which becomes
    // 4294967291.
    QString stem = path.left(std::max<qsizetype>(0, path.size() - 4));
    stem = stem.mid(stem.lastIndexOf(QLatin1Char('_')) + 1);
    const double value = NumberText::ParseDouble(stem.toStdString());
    // 9.2e18 lies below 2^63, so the int64 cast below stays in range; NaN, infinities and larger
    // values give 0.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return 0;  // no 64-bit integer to take the low half of
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

bool IsProgramTempFileName(const QString& fileName, bool markedFolder)
{
    static const QRegularExpression own(QStringLiteral(
        "^(?:__.+_-?\\d+\\.(?:bm_|tx_)"
        "|zol_clipboard\\.bmp|share_clip_board\\.bm_|zolprocscri\\.tmp"
        "|Mockgrab\\d+\\.bmp)$"));
    static const QRegularExpression mailPicture(QStringLiteral("^fj-?\\d+\\.jpg$"));
    return own.match(fileName).hasMatch() || (markedFolder && mailPicture.match(fileName).hasMatch());
}

bool CreateTempFolder(const QString& folder)
{
    // An existing path or a dangling link is never created over: the answer is only whether it is
    // a folder, and a folder that already exists gets no marker.
    if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink())
        return QFileInfo(folder).isDir();
    if (!QDir().mkpath(folder))
        return false;
    QFile marker(QDir(folder).filePath(QString::fromLatin1(kTempFolderMarker)));
    return marker.open(QIODevice::WriteOnly);
}

int DeleteProgramTempFiles(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return 0;  // never through a link: its target may be anybody's folder
    const QDir dir(folder);
    const QFileInfo marker(dir.filePath(QString::fromLatin1(kTempFolderMarker)));
    // A marker that is itself a link does not count, so only a real marker file allows the mail
    // pictures to be deleted.
    const bool marked = marker.isFile() && !marker.isSymLink();
    int deleted = 0;
    // NoSymLinks leaves out links to files, so a link named like a temporary file is never
    // removed.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (IsProgramTempFileName(file.fileName(), marked) && QFile::remove(file.filePath()))
            ++deleted;
    }
    return deleted;
}

int DeleteStaleProgramSaveCopies(const QString& appFolder)
{
    int deleted = 0;
    for (const char* sub : kProgramSaveFolders) {
        // An empty entry stands for the program folder itself; the name is encoded to local 8-bit
        // form for the byte-path call.
        const QString folder = *sub ? appFolder + QLatin1Char('/') + QLatin1String(sub) : appFolder;
        deleted += DeleteStaleSaveCopiesIn(QFile::encodeName(folder).toStdString());
    }
    return deleted;
}
