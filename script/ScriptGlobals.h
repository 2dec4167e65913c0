// The program-wide variables store and script engine of the inspection run.
#pragma once

class CAppVarsManager;
class CInterpreteZol;

/// The run's variables store: opened for the task type at run start, closed at run stop.
extern CAppVarsManager AppVars;
/// The run's project script engine: loaded at run start, closed at run stop.
extern CInterpreteZol ScriptEngine;
