// Puts the program-wide state back to what a fresh start holds, for tests that share one process.
#pragma once

#include "AppGlobals.h"

inline void ResetProgramGlobals()
{
    RunState = 0;
    SystemStatus = 1;
    ScriptStopping = 0;
    ProjectOpen = false;
    ProjectFilePath.clear();
    ProjectModified = false;
    WorkMode = -200;
    ShowStartupNotice = false;  // no start-up notice dialog in tests
}
