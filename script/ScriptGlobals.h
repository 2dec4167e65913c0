// The program-wide variables store and script engine of the inspection run.
#pragma once

#include <atomic>

struct ZkImageRec;

class CAppVarsManager;
class CInterpreteZol;

/// The run's variables store: opened for the task type at run start, closed at run stop.
extern CAppVarsManager AppVars;
/// The run's project script engine: loaded at run start, closed at run stop.
extern CInterpreteZol ScriptEngine;

/// The run's scratch image into which sight_snapshot and sight_inspect copy a frame: set while the
/// worker of an inspection run lives, null otherwise. Thread: written on the GUI thread while no
/// script runs, read by the thread that runs the script.
extern std::atomic<ZkImageRec*> ScriptFrameImage;
