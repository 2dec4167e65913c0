// Detached process starts, and the installed launcher.
#include "ProgramLauncher.h"

#include <QProcess>

namespace {
// Borrowed pointer. While it is null, CurrentProgramLauncher falls back to its own
// ProcessLauncher.
ProgramLauncher* g_launcher = nullptr;  // GUI thread only
}

bool ProcessLauncher::StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

bool ProcessLauncher::OpenUrl(const QString& url)
{
    // The address goes to xdg-open as one argument, never through a shell.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

bool ProcessLauncher::OpenDocument(const QString& path)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

void SetProgramLauncher(ProgramLauncher* launcher) { g_launcher = launcher; }

ProgramLauncher& CurrentProgramLauncher()
{
    // Built on first use, so the function always returns a usable launcher even before any
    // launcher is installed.
    static ProcessLauncher processLauncher;
    return g_launcher ? *g_launcher : processLauncher;
}
