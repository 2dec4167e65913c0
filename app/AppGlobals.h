// Program-wide state that every layer reads: the program folder, run globals and the run and work modes.
#pragma once

#include <QString>

#include <atomic>

/// Set once at start-up (GUI thread), read everywhere after.
extern QString AppFolder;          ///< program folder, no trailing separator; base of every data path
extern QString DevicePath;         ///< camera-module folder from [COMMON] device_path; empty when unset
extern QString AppVersion;         ///< [COMMON] version
extern QString AppName;            ///< [COMMON] appname
extern bool ShowStartupNotice;     ///< [COMMON] show_douknow

/// Read by the trigger thread without a lock; changed only by the Options command while no run is active.
extern std::atomic<int> TriggerType;           ///< 0 manual, 1 external, 2 timed, 3 none
extern std::atomic<int> AutoTriggerFrequency;  ///< timed triggers per minute

/// Project state (GUI thread).
extern bool ProjectModified;
extern bool ProjectOpen;
/// The open project's file; empty before its first save (GUI thread).
extern QString ProjectFilePath;
/// The open project's inspection task type 0 to 5; set by the project reader and the script
/// dialog on the GUI thread, read at run start.
extern std::atomic<int> InspectTaskType;
/// The project's three script hooks (on_startup, on_before_inspect, on_after_inspect). GUI thread.
extern QString StartupScript;
extern QString BeforeInspectScript;
extern QString AfterInspectScript;

/// The main frame's run state: 0 idle, 1 monitor run, 2 inspection run. Written on the GUI thread;
/// read from any thread.
extern std::atomic<int> RunState;

/// Run globals the script host functions read (thread: any). SystemStatus is a status code, 1 while
/// normal; ScriptStopping is 1 while an inspection run stops; MailAlertsEnabled lets scripts queue
/// alert mails. Written by the run control on the GUI thread.
extern std::atomic<int> SystemStatus;
extern std::atomic<int> ScriptStopping;
extern std::atomic<int> MailAlertsEnabled;

/// The main frame's work mode (-200 until the first mode is chosen) and, in mode -2, the ruler type.
/// GUI thread.
extern int WorkMode;
extern int RulerType;
