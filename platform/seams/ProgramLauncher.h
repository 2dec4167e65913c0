// Starting programs and opening documents and web addresses behind one interface.
#pragma once

#include <QString>
#include <QStringList>

/// Each call starts something detached and returns whether it could be started. Arguments are
/// passed as a list, never through a shell, so no text in them can change what runs. Thread: GUI.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    virtual bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) = 0;
    virtual bool OpenUrl(const QString& url) = 0;
    virtual bool OpenDocument(const QString& path) = 0;
};

/// Starts processes with QProcess; documents and web addresses go to xdg-open.
class ProcessLauncher : public ProgramLauncher {
public:
    bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
    bool OpenUrl(const QString& url) override;
    bool OpenDocument(const QString& path) override;
};

/// Installs the launcher every start goes to (borrowed; nullptr restores the ProcessLauncher).
/// Thread: GUI.
void SetProgramLauncher(ProgramLauncher* launcher);
ProgramLauncher& CurrentProgramLauncher();
