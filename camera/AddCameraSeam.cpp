// The add-camera question: the installed host, or the real dialog over the active window.
#include "AddCameraSeam.h"

#include "CDlgAddCam.h"

#include <QApplication>

namespace {
AddCameraHost* g_host = nullptr;  // GUI thread only
}

void SetAddCameraHost(AddCameraHost* host) { g_host = host; }

std::optional<AddCameraChoice> AskAddCamera(bool newSight)
{
    if (g_host)
        return g_host->Ask(newSight);
    CDlgAddCam dialog(QApplication::activeWindow(), newSight);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}
