// The rule that fixes the program folder, the base of every data path.
#pragma once

#include <QString>

/// The folder of `executablePath` when the executable is named "quelmark" or after
/// `applicationTitle` (either without regard to case) and that folder's path holds "zol" after
/// its first character; otherwise `currentFolder`. A trailing separator is removed, but "/" stays
/// "/". Thread: any.
QString ComputeAppFolder(const QString& executablePath, const QString& applicationTitle, const QString& currentFolder);
