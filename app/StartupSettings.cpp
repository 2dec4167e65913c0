// Reading the run globals.
#include "StartupSettings.h"

#include "AppGlobals.h"
#include "ProfileKeys.h"
#include "Settings.h"

using namespace ProfileKeys;

// The trigger keys are read last through ReloadRunSettingsAfterOptions, so start-up and the
// Options OK read them by one path.
void LoadRunSettings()
{
    const QString devicePath = ReadProfileText(kDevicePath);
    if (!devicePath.isEmpty())
        DevicePath = AppFolder + QLatin1Char('/') + devicePath;
    AppVersion = ReadProfileText(kVersion);
    AppName = ReadProfileText(kAppName);
    const QString notice = ReadProfileText(kShowDouknow);
    // Only the exact text "1" gives true; "0", "yes" or any other non-empty text gives false.
    if (!notice.isEmpty())
        ShowStartupNotice = notice == QLatin1String("1");
    ReloadRunSettingsAfterOptions();
}

void ReloadRunSettingsAfterOptions()
{
    TriggerType = ReadProfileInt(kTriggerType);
    AutoTriggerFrequency = ReadProfileInt(kAutoTriggerFrequence);
}
