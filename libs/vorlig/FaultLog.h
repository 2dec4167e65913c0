// The library's last-error code, kept per calling thread.
#pragma once

/// Sets the calling thread's last-error code (0 none, -3 not a window).
void zkeSetLastError(int code);
/// The calling thread's last-error code.
int zkeGetLastError();
