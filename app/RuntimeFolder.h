// The per-user runtime folder a process without XDG_RUNTIME_DIR makes for itself before Qt starts.
#pragma once

#include <string>

/// Makes `path` a private folder, or checks the one that is there: a directory (not a symlink),
/// owned by this user, mode 0700. A folder made here is set to 0700 whatever the umask; an
/// existing one is never changed. False, with the reason in `error`, for anything else.
/// Thread: any.
bool MakePrivateFolder(const std::string& path, std::string* error = nullptr);

/// The folder PrepareRuntimeFolder uses: "$TMPDIR/quelmark-<uid>", or "/tmp/quelmark-<uid>"
/// when TMPDIR is unset or empty.
std::string FallbackRuntimeFolder();

/// Call before the application object is made. When XDG_RUNTIME_DIR is set and not empty it is
/// returned as it is. Otherwise the fallback folder is made (MakePrivateFolder) and
/// XDG_RUNTIME_DIR set to it, so neither Qt's start-up nor the single-instance lock looks up a
/// missing runtime folder. A refused folder is named on stderr, XDG_RUNTIME_DIR stays unset and
/// the result is empty. Thread: the main thread, while no other thread reads the environment.
std::string PrepareRuntimeFolder();
