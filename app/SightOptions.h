// The values of the sight page ("视场相关") and the part of them every open sight takes over.
#pragma once

/// What a sight takes from the settings: at its creation from the file, after the Options
/// dialog's OK from the page (uncapped).
struct SightOptionValues {
    int redMagicForce = 15;
    int greenMagicForce = 15;
    int blueMagicForce = 15;
    int dynamicCreateElem2 = 1;
    int dynamicCreateAnalyzeWin = 0;
    int magnifierSize = 32;     ///< diameter, screen pixels
    double magnifierTimes = 3;  ///< zoom

    /// The values a new sight reads from [SIGHT], with the sight creation's defaults.
    static SightOptionValues FromSettings();
};

/// [SIGHT] keys of the page.
struct SightOptions {
    int redMagicForce = 22, greenMagicForce = 22, blueMagicForce = 22;
    int dynamicCreateElem2 = 1, dynamicCreateAnalyzeWin = 0;
    int magnifierSize = 68;   ///< slider 64..512
    int magnifierTimes = 68;  ///< slider 2..20
    int autoTriggerFrequence = 60;
    int triggerType = 0;      ///< TriggerType 0..3
    int videoFileDuration = 55;
    int videoFileResolution = 0;
    double maxVideoRecordTime = 24.0;
    int autoCreateCameraSight = 0;
    int showFrameInfo = 0;

    static constexpr int kMagnifierSizeMin = 64, kMagnifierSizeMax = 512;
    static constexpr int kMagnifierTimesMin = 2, kMagnifierTimesMax = 20;

    void Load();
    /// Every key in the page's order, the magic-wand values capped at 100 in the file only.
    void Save() const;
    /// The page's restore values; the magnifier keeps its values.
    void RestoreDefaults();
    /// What the open sights take over after OK.
    SightOptionValues ForSights() const;
};
