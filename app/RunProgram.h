// Starting the helper programs and viewers the program ships in its folder.
#pragma once

#include <QString>

/// Starts `file` with `parameters` (split like a command line, never given to a shell) in
/// `folder`, unprivileged. A missing file shows "所要执行的文件没有找到\n"; a file that cannot be
/// started is reported as a log line (level -1). Thread: GUI.
void RunProgram(const QString& file, const QString& parameters, const QString& folder);
