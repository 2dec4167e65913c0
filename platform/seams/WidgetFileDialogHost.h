// The file-dialog host that shows real modal file dialogs.
#pragma once

#include "FileDialogSeam.h"

/// Shows a QFileDialog over the active window; the saved name takes the chosen filter's suffix.
/// Thread: GUI.
class WidgetFileDialogHost : public FileDialogHost {
public:
    FileDialogAnswer Ask(const FileDialogRequest& request) override;
};
