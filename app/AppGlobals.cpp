// Definitions of the program-wide state, with the values it holds before start-up.
#include "AppGlobals.h"

QString AppFolder;
QString DevicePath;
QString AppVersion;
QString AppName;
bool ShowStartupNotice = true;

std::atomic<int> TriggerType{0};
std::atomic<int> AutoTriggerFrequency{0};


bool ProjectModified = false;
bool ProjectOpen = false;
QString ProjectFilePath;
std::atomic<int> InspectTaskType{0};
QString StartupScript;
QString BeforeInspectScript;
QString AfterInspectScript;

std::atomic<int> RunState{0};
std::atomic<int> SystemStatus{1};
std::atomic<int> ScriptStopping{0};
std::atomic<int> MailAlertsEnabled{0};

int WorkMode = -200;
int RulerType = -1;
