// The sight page's keys and the values sights take over.
#include "SightOptions.h"

#include "ProfileKeys.h"
#include "Settings.h"

#include <algorithm>

using namespace ProfileKeys;

SightOptionValues SightOptionValues::FromSettings()
{
    SightOptionValues v;
    // Uses the run-time readers and their defaults, unlike Load, which takes the page's defaults
    // for the same keys.
    v.redMagicForce = ReadProfileInt(kRedMagicForce);
    v.greenMagicForce = ReadProfileInt(kGreenMagicForce);
    v.blueMagicForce = ReadProfileInt(kBlueMagicForce);
    v.dynamicCreateElem2 = ReadProfileInt(kDynamicCreateElem2);
    v.dynamicCreateAnalyzeWin = ReadProfileInt(kDynamicCreateAnalyzeWin);
    v.magnifierSize = ReadProfileInt(kMagnifierSize);
    // Read as a real, while the page holds the same key as an integer through ReadPageInt.
    v.magnifierTimes = ReadProfileReal(kMagnifierTimes);
    return v;
}

// Reads every page field with the page's defaults and buffers; nothing is capped on reading, so a
// file value above 100 stays as it is until Save.
void SightOptions::Load()
{
    redMagicForce = ReadPageInt(kRedMagicForce);
    greenMagicForce = ReadPageInt(kGreenMagicForce);
    blueMagicForce = ReadPageInt(kBlueMagicForce);
    dynamicCreateElem2 = ReadPageInt(kDynamicCreateElem2);
    dynamicCreateAnalyzeWin = ReadPageInt(kDynamicCreateAnalyzeWin);
    magnifierSize = ReadPageInt(kMagnifierSize);
    // The integer read keeps only the leading integer of the stored value, so a saved "3.5" loads
    // as 3.
    magnifierTimes = ReadPageInt(kMagnifierTimes);
    autoTriggerFrequence = ReadPageInt(kAutoTriggerFrequence);
    triggerType = ReadPageInt(kTriggerType);
    videoFileResolution = ReadPageInt(kVideoFileResolution);
    maxVideoRecordTime = ReadPageReal(kMaxVideoRecordTime);
    showFrameInfo = ReadPageInt(kShowFrameInfo);
    videoFileDuration = ReadPageInt(kVideoFileDuration);
    autoCreateCameraSight = ReadPageInt(kAutoCreateCameraSight);
}

void SightOptions::Save() const
{
    // With a field of 150 the file gets 100, while the field, and so ForSights, keeps 150.
    WriteProfileInt(kRedMagicForce, std::min(redMagicForce, kMagicForceLimit));
    WriteProfileInt(kGreenMagicForce, std::min(greenMagicForce, kMagicForceLimit));
    WriteProfileInt(kBlueMagicForce, std::min(blueMagicForce, kMagicForceLimit));
    WriteProfileInt(kDynamicCreateElem2, dynamicCreateElem2);
    WriteProfileInt(kDynamicCreateAnalyzeWin, dynamicCreateAnalyzeWin);
    WriteProfileInt(kMagnifierSize, magnifierSize);
    // Written through the integer writer, matching how Load reads it.
    WriteProfileInt(kMagnifierTimes, magnifierTimes);
    WriteProfileInt(kAutoTriggerFrequence, autoTriggerFrequence);
    WriteProfileInt(kTriggerType, triggerType);
    WriteProfileInt(kShowFrameInfo, showFrameInfo);
    WriteProfileInt(kVideoFileDuration, videoFileDuration);
    WriteProfileInt(kVideoFileResolution, videoFileResolution);
    WriteProfileReal(kMaxVideoRecordTime, maxVideoRecordTime);
    WriteProfileInt(kAutoCreateCameraSight, autoCreateCameraSight);
}

void SightOptions::RestoreDefaults()
{
    redMagicForce = RestoreInt(kRedMagicForce);
    greenMagicForce = RestoreInt(kGreenMagicForce);
    blueMagicForce = RestoreInt(kBlueMagicForce);
    dynamicCreateElem2 = RestoreInt(kDynamicCreateElem2);
    dynamicCreateAnalyzeWin = RestoreInt(kDynamicCreateAnalyzeWin);
    autoTriggerFrequence = RestoreInt(kAutoTriggerFrequence);
    triggerType = RestoreInt(kTriggerType);
    autoCreateCameraSight = RestoreInt(kAutoCreateCameraSight);
    showFrameInfo = RestoreInt(kShowFrameInfo);
    videoFileDuration = RestoreInt(kVideoFileDuration);
    videoFileResolution = RestoreInt(kVideoFileResolution);
    // Only this field uses the real restore, matching its real read and write.
    maxVideoRecordTime = RestoreReal(kMaxVideoRecordTime);
}

// Copies only the seven fields a sight uses; the trigger, video and start-up values stay on the
// page, and magnifierTimes widens from int to double.
SightOptionValues SightOptions::ForSights() const
{
    SightOptionValues v;
    v.redMagicForce = redMagicForce;
    v.greenMagicForce = greenMagicForce;
    v.blueMagicForce = blueMagicForce;
    v.dynamicCreateElem2 = dynamicCreateElem2;
    v.dynamicCreateAnalyzeWin = dynamicCreateAnalyzeWin;
    v.magnifierSize = magnifierSize;
    v.magnifierTimes = magnifierTimes;
    return v;
}
