// The program-folder rule.
#include "ProgramFolder.h"

#include <QFileInfo>

namespace {
// Drops every trailing '/', keeping a lone "/": "/opt/x//" gives "/opt/x".
QString WithoutTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}
}  // namespace

QString ComputeAppFolder(const QString& executablePath, const QString& applicationTitle, const QString& currentFolder)
{
    const QFileInfo exe(executablePath);
    const QString name = exe.fileName();
    const bool namedAsProgram = name.compare(QLatin1String("quelmark"), Qt::CaseInsensitive) == 0
                                || (!applicationTitle.isEmpty() && name.compare(applicationTitle, Qt::CaseInsensitive) == 0);
    // Any other executable name gives an empty folder, which fails the test below.
    const QString folder = namedAsProgram ? exe.absolutePath() : QString();
    // The search starts at index 1, so "/zol/a" matches but "zol/a" does not.
    if (folder.indexOf(QLatin1String("zol"), 1) >= 1)
        return WithoutTrailingSeparator(folder);
    return WithoutTrailingSeparator(currentFolder);
}
