// The run getters over the key table.
#include "RunSettings.h"

#include "ProfileKeys.h"
#include "Settings.h"

using namespace ProfileKeys;

int GetSingleSightRun() { return ReadProfileInt(kSingleSightRun); }
int GetCopySightWindowForLog() { return ReadProfileInt(kCopySightWindowForLog); }
int GetShowFrameInfo() { return ReadProfileInt(kShowFrameInfo); }
// Takes the key and default from the caller, unlike the other getters, which take both from a
// ProfileKeys record.
int GetCommonProfileInt(const QString& key, int defaultValue) { return ProfileReadInt(kCommon, key, defaultValue); }
int GetActivateStartupEvent() { return ReadProfileInt(kActivateStartupEvent); }
int GetRemoveAllImageAtStart() { return ReadProfileInt(kRemoveAllImageAsStart); }
// Parsed from text, not read as an integer.
double GetMaxImageSize() { return ReadProfileReal(kMaxImageSize); }
int GetMaxImageCount() { return ReadProfileInt(kMaxImageCount); }
int GetSaveImageWhenInspect() { return ReadProfileInt(kSaveImageWhenInspect); }
// Any non-zero stored value, such as 2 or -1, comes back as 1.
int GetSaveDefectImageOnly() { return ReadProfileInt(kSaveDefectImageOnly) != 0 ? 1 : 0; }
