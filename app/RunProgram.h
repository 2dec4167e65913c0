// Starting the helper programs and viewers the program ships in its folder.
#pragma once

#include <QString>

/// Starts `file` with `parameters` (split like a command line, never given to a shell) in
/// `folder`. A missing file shows "所要执行的文件没有找到\n"; a program that cannot be started
/// shows "提升权限被用户拒绝\n" (programs start unprivileged here, so no elevation is asked for).
/// Thread: GUI.
void RunProgram(const QString& file, const QString& parameters, const QString& folder);
