// Line walks over the camera profile list and the parameter files (GBK text).
#include "CameraProfile.h"

#include "AppGlobals.h"
#include "NumberText.h"
#include "TextCodec.h"

#include <QFile>

#include <functional>

namespace {

// Calls `visit` with each line (as UTF-8, without its ending) until it returns true.
bool ForEachLine(const QString& path, const std::function<bool(const QString&)>& visit)
{
    // Returns false only when the file cannot be opened. Once the file is open it returns true
    // whether or not a visit stopped the walk.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        // Strips every trailing CR and LF, so endings such as "\r\n" and "\r\r\n" both go. The
        // bytes are then converted from GBK.
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        if (visit(QString::fromStdString(TextCodec::GbkToUtf8(bytes.toStdString()))))
            return true;
    }
    return true;
}

bool IsComment(const QString& line) { return line.isEmpty() || line.startsWith(QLatin1Char('#')); }

// The first two ";"-ended fields, untrimmed; false when either is missing or empty.
bool SplitFields(const QString& line, QString* first, QString* second)
{
    // a <= 0 rejects both a line without ';' and a line that starts with ';'.
    const qsizetype a = line.indexOf(QLatin1Char(';'));
    if (a <= 0)
        return false;
    // "3;camA;x" gives first "3" and second "camA". "3;camA", which lacks a second ';', gives
    // false, and so does "3;;x", whose second field is empty.
    const qsizetype b = line.indexOf(QLatin1Char(';'), a + 1);
    if (b < 0 || b == a + 1)
        return false;
    *first = line.left(a);
    *second = line.mid(a + 1, b - a - 1);
    return true;
}

}  // namespace

QString CameraProfilePath() { return AppFolder + QStringLiteral("/cameras/profile.cam"); }

QString CameraParamPath(const QString& moduleName)
{
    return AppFolder + QStringLiteral("/cameras/") + moduleName + QStringLiteral(".param");
}

int FindCameraModuleIndex(const QString& moduleName)
{
    int index = kNoCameraModule;
    ForEachLine(CameraProfilePath(), [&](const QString& raw) {
        const QString line = raw.trimmed();
        QString first, second;
        // The whole line is trimmed before the comment test, so "  # note" counts as a comment
        // here.
        if (IsComment(line) || !SplitFields(line, &first, &second) || second.trimmed() != moduleName)
            return false;
        // Only the first matching line counts; returning true stops the walk.
        index = NumberText::ParseInt(first.trimmed().toStdString());
        return true;
    });
    return index;
}

QString GetProfileCameraModule(const QString& profilePath, int deviceIndex)
{
    QString module;
    const QString wanted = QString::number(deviceIndex);
    ForEachLine(profilePath.isEmpty() ? CameraProfilePath() : profilePath, [&](const QString& raw) {
        if (IsComment(raw))  // tested before trimming, unlike FindCameraModuleIndex
            return false;
        const QString line = raw.trimmed();
        QString first, second;
        // A negative deviceIndex skips the index test, so the first well-formed line wins. For
        // index 2, the line "2 ; camB ;" gives "camB".
        if (!SplitFields(line, &first, &second) || (deviceIndex >= 0 && first.trimmed() != wanted))
            return false;
        module = second.trimmed();
        return true;
    });
    return module;
}

bool IsParamFileKey(const QString& paramFilePath, const QString& key)
{
    bool found = false;
    const QString wanted = key.toLower();
    ForEachLine(paramFilePath, [&](const QString& line) {
        const qsizetype end = line.indexOf(QLatin1Char(';'));
        // Unlike the profile readers, this one does not trim the line before the comment test, and
        // it needs only one ';'.
        if (IsComment(line) || end <= 0)
            return false;
        // "Gain ;5" matches the key "gain". found is overwritten on each line, but the walk stops
        // at the first true, so it ends true only after a match.
        found = line.left(end).trimmed().toLower() == wanted;
        return found;
    });
    return found;
}
