// The values of the Options dialog's general page ("常规") and how they are read, written and restored.
#pragma once

#include <QString>

/// Image and record saving and general run behaviour ([COMMON], three keys in [MVOP]).
struct GeneralOptions {
    int saveImageWhenInspect = 0;
    int removeAllImageAsStart = 1;
    QString logImagePath;  ///< as stored: "logimg" stands for the folder in the program folder
    int enableAudioReminder = 0;
    int saveDefectImageOnly = 1;
    int saveRecord = 0;
    QString recordPath;    ///< as stored: "records" stands for the folder in the program folder
    int oneFilePerRecord = 0;
    int saveLogWinsPos = 0;
    int singleSightRun = 1;
    int saveCameraParams = 0;
    int logImageFormat = 2;  ///< 0 JPG, 1 BMP, 2 PNG, 3 TIFF
    double maxImageSize = 10.0;  ///< GB
    int activateStartupEvent = 0;
    int maxImageCount = 27;
    int showCurrentFrameOnly = 0;
    int autoLoadTrvScript = 0;
    int copySightWindowForLog = 0;

    /// The page's read defaults.
    void Load();
    /// Trims the folders (empty: "logimg", "records") and caps the image count at 27, in the members
    /// too, then writes every key in the page's order.
    void Save();
    /// The page's restore values; show_current_frame_only keeps its value.
    void RestoreDefaults();
};
