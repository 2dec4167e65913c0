// Lens choice: from a sensor and two of focal length, working distance and field of view, the third.
#pragma once

#include <string>
#include <vector>

/// One row of the sensor table: its name (UTF-8) and size in mm.
struct LensSensor {
    const char* name;
    float widthMm;
    float heightMm;
};

/// What is computed; the value is the mode's number in the page's radio group.
enum LensMode { kLensFocalLength = 0, kLensWorkingDistance = 1, kLensFieldOfView = 2 };

/// The page's fields, with their initial values. Lengths in mm, pixel size in µm.
struct LensValues {
    int sensorRow = 5;  ///< "1/2.5英寸"
    int mode = kLensFieldOfView;
    float pixelSizeUm = 38.0f;
    int resolutionWidth = 1280;
    int resolutionHeight = 960;
    float focalLengthMm = 25.0f;
    float workingDistanceMm = 200.0f;
    float fovWidthMm = 0.0f;
    float fovHeightMm = 0.0f;
};

/// The lens arithmetic of the calculator's lens page, in single precision. Thread: any (no state
/// beyond the values passed in).
class LensCalculator {
public:
    /// The sensor formats in combo order; the last row is the custom sensor.
    static const std::vector<LensSensor>& Sensors();
    static int CustomRow() { return static_cast<int>(Sensors().size()) - 1; }
    static bool IsCustom(int row) { return row == CustomRow(); }

    /// Pixel size follow-ups: each keeps the pixel size in step with a table sensor and leaves it
    /// alone for the custom row, a row out of the table or a resolution below 1.
    static void OnSensorChanged(LensValues& values);
    static void OnResolutionWidthChanged(LensValues& values);
    static void OnResolutionHeightChanged(LensValues& values);

    /// Computes the mode's quantity into `values` and returns the result text (lines ending in
    /// CR LF, then the magnification), or "参数无效" with `values` unchanged.
    static std::string Calculate(LensValues& values);

    /// Field texts, the same under every locale: floats with up to 6 significant digits, integers
    /// in decimal; parsing takes the leading number ("12,5" reads 12, text without one reads 0).
    static std::string FormatFloat(float value);
    static float ParseFloat(const std::string& text);
    static int ParseInt(const std::string& text);
};
