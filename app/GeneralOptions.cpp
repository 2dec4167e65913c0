// The general page's keys.
#include "GeneralOptions.h"

#include "ProfileKeys.h"
#include "Settings.h"

#include <algorithm>

using namespace ProfileKeys;

// Each member takes the key's page read default when the file lacks the key, which can differ from
// the run-time readers' default. For example, max_image_count reads 27 here, while
// GetMaxImageCount defaults to -1.
void GeneralOptions::Load()
{
    // When the key is absent this reads 0, although GetSaveImageWhenInspect defaults to 1 for the
    // same key.
    saveImageWhenInspect = ReadPageInt(kSaveImageWhenInspect);
    saveDefectImageOnly = ReadPageInt(kSaveDefectImageOnly);
    removeAllImageAsStart = ReadPageInt(kRemoveAllImageAsStart);
    showCurrentFrameOnly = ReadPageInt(kShowCurrentFrameOnly);
    saveLogWinsPos = ReadPageInt(kSaveLogWinsPos);
    singleSightRun = ReadPageInt(kSingleSightRun);
    copySightWindowForLog = ReadPageInt(kCopySightWindowForLog);
    saveCameraParams = ReadPageInt(kSaveCameraParams);
    enableAudioReminder = ReadPageInt(kEnableAudioReminder);
    logImageFormat = ReadPageInt(kLogImageFormat);
    activateStartupEvent = ReadPageInt(kActivateStartupEvent);
    autoLoadTrvScript = ReadPageInt(kAutoLoadTrvScript);
    // The folder text is kept as stored. "logimg" stays a word here, and only GetLogImageFolder
    // turns it into the folder inside the program folder.
    logImagePath = ReadPageText(kLogImagePath);
    maxImageSize = ReadPageReal(kMaxImageSize);
    // Load does not cap the count, so a stored 40 stays 40 in the member until Save limits it.
    maxImageCount = ReadPageInt(kMaxImageCount);
    saveRecord = ReadPageInt(kSaveRecord);
    oneFilePerRecord = ReadPageInt(kOneFilePerRecord);
    recordPath = ReadPageText(kRecordPath);
}

void GeneralOptions::Save()
{
    // The cap happens before writing, so a count of 40 is written as 27. Values below the limit,
    // including -1, pass unchanged.
    maxImageCount = std::min(maxImageCount, kMaxImageCountLimit);
    // Trimming first means a blank entry such as "   " becomes empty and is then stored as
    // "logimg". The members change too, so they match what the file holds.
    logImagePath = logImagePath.trimmed();
    if (logImagePath.isEmpty())
        logImagePath = QStringLiteral("logimg");
    recordPath = recordPath.trimmed();
    if (recordPath.isEmpty())
        recordPath = QStringLiteral("records");
    WriteProfileInt(kSaveImageWhenInspect, saveImageWhenInspect);
    WriteProfileInt(kSaveDefectImageOnly, saveDefectImageOnly);
    WriteProfileInt(kRemoveAllImageAsStart, removeAllImageAsStart);
    WriteProfileInt(kSaveLogWinsPos, saveLogWinsPos);
    WriteProfileInt(kSingleSightRun, singleSightRun);
    WriteProfileInt(kCopySightWindowForLog, copySightWindowForLog);
    // RestoreDefaults never assigns show_current_frame_only, so this writes back whatever Load
    // read or the page set.
    WriteProfileInt(kShowCurrentFrameOnly, showCurrentFrameOnly);
    WriteProfileInt(kSaveCameraParams, saveCameraParams);
    WriteProfileInt(kMaxImageCount, maxImageCount);
    WriteProfileReal(kMaxImageSize, maxImageSize);
    WriteProfileInt(kLogImageFormat, logImageFormat);
    WriteProfileInt(kActivateStartupEvent, activateStartupEvent);
    WriteProfileInt(kEnableAudioReminder, enableAudioReminder);
    WriteProfileInt(kAutoLoadTrvScript, autoLoadTrvScript);
    WriteProfileText(kLogImagePath, logImagePath);
    WriteProfileInt(kSaveRecord, saveRecord);
    WriteProfileInt(kOneFilePerRecord, oneFilePerRecord);
    WriteProfileText(kRecordPath, recordPath);
}

// Only the members change here; nothing reaches the file until Save. Some restore values differ
// from the read defaults: log_image_format restores 0 (jpg) where Load falls back to 2 (png).
void GeneralOptions::RestoreDefaults()
{
    saveImageWhenInspect = RestoreInt(kSaveImageWhenInspect);
    saveDefectImageOnly = RestoreInt(kSaveDefectImageOnly);
    copySightWindowForLog = RestoreInt(kCopySightWindowForLog);
    removeAllImageAsStart = RestoreInt(kRemoveAllImageAsStart);
    saveLogWinsPos = RestoreInt(kSaveLogWinsPos);
    singleSightRun = RestoreInt(kSingleSightRun);
    saveCameraParams = RestoreInt(kSaveCameraParams);
    logImagePath = RestoreText(kLogImagePath);
    enableAudioReminder = RestoreInt(kEnableAudioReminder);
    logImageFormat = RestoreInt(kLogImageFormat);
    maxImageSize = RestoreReal(kMaxImageSize);
    maxImageCount = RestoreInt(kMaxImageCount);
    autoLoadTrvScript = RestoreInt(kAutoLoadTrvScript);
    activateStartupEvent = RestoreInt(kActivateStartupEvent);
    saveRecord = RestoreInt(kSaveRecord);
    recordPath = RestoreText(kRecordPath);
    oneFilePerRecord = RestoreInt(kOneFilePerRecord);
}
