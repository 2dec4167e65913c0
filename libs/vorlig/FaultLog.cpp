// The library's last-error code, kept per calling thread.
#include "FaultLog.h"

namespace {
thread_local int t_lastError = 0;  // per thread, so two callers never see each other's code
}

void zkeSetLastError(int code)
{
    t_lastError = code;
}

int zkeGetLastError()
{
    return t_lastError;
}
