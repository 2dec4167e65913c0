// The installed file-dialog host, the fallback when none is installed, and filter helpers.
#include "FileDialogSeam.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {
FileDialogHost* g_host = nullptr;  // GUI thread only
}

void SetFileDialogHost(FileDialogHost* host) { g_host = host; }

FileDialogHost* CurrentFileDialogHost() { return g_host; }

FileDialogAnswer AskFileDialog(const FileDialogRequest& request)
{
    if (g_host)
        return g_host->Ask(request);
    qWarning().noquote() << "file dialog (no host):" << request.caption;
    return {};
}

QString QtFilterFromWindows(const QString& windowsFilter)
{
    if (!windowsFilter.contains(QLatin1Char('|')))
        return windowsFilter;
    // Entries come in pairs: the shown text, then its patterns; the shown text usually repeats them.
    const QStringList parts = windowsFilter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString shown = parts[i].trimmed();
        shown.replace(QLatin1Char(';'), QLatin1Char(' '));  // Qt separates the shown patterns by blanks
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << (shown.contains(QLatin1Char('(')) ? shown : shown + QLatin1Char('(') + patterns + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

QString SuffixOfFilter(const QString& filterEntry)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch match = pattern.match(filterEntry);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString WithDefaultSuffix(const QString& path, const QString& suffix)
{
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + suffix;
}
