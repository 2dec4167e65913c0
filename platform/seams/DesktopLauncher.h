// The launcher of the running program: documents and web addresses go to the desktop's handlers.
#pragma once

#include "ProgramLauncher.h"

/// Like ProcessLauncher, but opens documents and addresses with QDesktopServices. Thread: GUI.
class DesktopLauncher : public ProcessLauncher {
public:
    bool OpenUrl(const QString& url) override;
    bool OpenDocument(const QString& path) override;
};
