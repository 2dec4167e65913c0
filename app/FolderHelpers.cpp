// Folder rules over the settings, and file walks over one folder.
#include "FolderHelpers.h"

#include <cstdio>

#include "AppGlobals.h"
#include "FileReplacement.h"
#include "ProfileKeys.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// An empty setting, or one equal to the bare subfolder name, means the folder inside AppFolder:
// "logimg" gives AppFolder + "/logimg". Any other value is used as it stands.
QString FolderByRule(const ProfileKey& key, const QString& programSubFolder)
{
    const QString value = ReadProfileText(key);
    if (value.isEmpty() || value == programSubFolder)
        return AppFolder + QLatin1Char('/') + programSubFolder;
    return value;
}

bool MatchFrom(const QString& name, qsizetype n, const QString& pattern, qsizetype p)
{
    // A case-sensitive glob match: '?' takes exactly one character, and '*' takes any run,
    // including an empty one.
    while (p < pattern.size()) {
        const QChar c = pattern[p];
        if (c == QLatin1Char('*')) {
            // For '*', each possible end k of the run is tried in turn against the rest of the
            // pattern, from the empty run up to the whole remaining name.
            for (qsizetype k = n; k <= name.size(); ++k)
                if (MatchFrom(name, k, pattern, p + 1))
                    return true;
            return false;
        }
        if (n >= name.size() || (c != QLatin1Char('?') && c != name[n]))
            return false;
        ++n;
        ++p;
    }
    return n == name.size();
}

// The files of `folder` in the order the directory lists them, folders and "."/".." skipped.
QFileInfoList FilesOf(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

}  // namespace

QString GetLogImageFolder() { return FolderByRule(ProfileKeys::kLogImagePath, QStringLiteral("logimg")); }

QString GetRecordFolder() { return FolderByRule(ProfileKeys::kRecordPath, QStringLiteral("records")); }

QString GetLogImageExtension()
{
    // Format 1 and any unlisted value both give "bmp".
    switch (ReadProfileInt(ProfileKeys::kLogImageFormat)) {
    case 0: return QStringLiteral("jpg");
    case 2: return QStringLiteral("png");
    case 3: return QStringLiteral("tif");
    default: return QStringLiteral("bmp");
    }
}

bool MatchesFilePattern(const QString& fileName, const QString& pattern)
{
    // A plain match is tried first. "log" against "*.*" fails there because the pattern needs a
    // dot, then passes below on the shortened pattern "*".
    if (MatchFrom(fileName, 0, pattern, 0))
        return true;
    // "name.*" also stands for a name without any extension
    return pattern.endsWith(QLatin1String(".*")) && !fileName.contains(QLatin1Char('.'))
           && MatchFrom(fileName, 0, pattern.left(pattern.size() - 2), 0);
}

int DeleteFiles(const QString& folder, const QString& pattern)
{
    // An empty pattern means `folder` carries the name pattern as its last part.
    const QString full = pattern.isEmpty() ? folder : folder + QLatin1Char('/') + pattern;
    const qsizetype slash = full.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash < 0 ? QStringLiteral(".") : full.left(std::max<qsizetype>(slash, 1));
    const QString namePattern = full.mid(slash + 1);
    // A path ending in '/' leaves no name pattern, so nothing is deleted.
    if (namePattern.isEmpty())
        return 0;
    int deleted = 0;
    // Only plain files directly inside the folder are considered, and only removals that succeeded
    // are counted.
    for (const QFileInfo& info : FilesOf(dir))
        if (MatchesFilePattern(info.fileName(), namePattern) && QFile::remove(info.filePath()))
            ++deleted;
    return deleted;
}

int DeleteFilesContaining(const QString& folder, const QString& part)
{
    // "abc" becomes "*abc*.*", which through MatchesFilePattern also matches names without a dot.
    // An empty part matches every file.
    return DeleteFiles(folder, part.isEmpty() ? QStringLiteral("*.*") : QStringLiteral("*%1*.*").arg(part));
}

QString FileNameOfPath(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // A path with no separator, or with its only separator at the start, comes back whole.
    if (cut <= 0)
        return path;
    return path.mid(cut + 1);
}

double GetFolderSizeGB(const QString& folder)
{
    double bytes = 0.0;
    // Only the folder's own files are summed, not subfolders. The result is in decimal gigabytes
    // (1e9 bytes).
    for (const QFileInfo& info : FilesOf(folder))
        if (info.isReadable())
            bytes += static_cast<double>(info.size());
    return bytes / 1e9;
}

namespace {

// A copy written beside the target and renamed over it only when whole (FileReplacement).
bool CopyThroughSaveCopy(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    FileReplacement out(QFile::encodeName(to).toStdString());
    QByteArray chunk;
    // Reads in 1 MiB chunks, and a failed write returns before Commit.
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (!out.Write(chunk.constData(), static_cast<std::size_t>(chunk.size())))
            return false;
    // Commit runs only when the read ended at the end of the file with no error.
    return in.error() == QFileDevice::NoError && in.atEnd() && out.Commit();
}

}  // namespace

int CopyLogImages(const QString& source, const QString& target, const QString& prefix)
{
    // copying a folder onto itself would remove each image before reading it
    const QString sourceFolder = QFileInfo(source).canonicalFilePath();
    // A missing source has an empty canonical path and copies nothing. Comparing canonical paths
    // also catches the same folder named through links or "..".
    if (sourceFolder.isEmpty() || sourceFolder == QFileInfo(target).canonicalFilePath())
        return 0;
    // A prefix of "cam1_" with format 0 gives "cam1_*.jpg".
    const QString pattern = prefix + QStringLiteral("*.") + GetLogImageExtension();
    int copied = 0;
    for (const QFileInfo& info : FilesOf(source)) {
        if (!MatchesFilePattern(info.fileName(), pattern))
            continue;
        // a copy that fails half-way leaves the old file of that name as it was
        const QString to = target + QLatin1Char('/') + info.fileName();
        if (CopyThroughSaveCopy(info.filePath(), to))
            ++copied;  // the rename replaces an old file of that name in one step
    }
    return copied;
}

bool IsExistingFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool IsDirectory(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool AppendTextFile(QIODevice& out, const QString& textFilePath)
{
    QFile in(textFilePath);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    while (!in.atEnd()) {
        // Each line loses one trailing LF and then one CR, and is written out followed by " \n",
        // so "ab\r\n" becomes "ab \n". A last line without an ending also gets one.
        QByteArray line = in.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        out.write(line + " \n");
    }
    // Returns false only when the text file cannot be opened.
    return true;
}
