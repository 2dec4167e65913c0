// Definitions of the program-wide store and engine.
#include "ScriptGlobals.h"

#include "CAppVarsManager.h"
#include "CInterpreteZol.h"

CAppVarsManager AppVars;
CInterpreteZol ScriptEngine;
std::atomic<ZkImageRec*> ScriptFrameImage{nullptr};
