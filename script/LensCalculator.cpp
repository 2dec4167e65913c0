// The lens page's arithmetic: sensor table, pixel-size follow-ups and the three calculation modes.
#include "LensCalculator.h"

#include "NumberText.h"

#include <cfloat>
#include <cmath>

namespace {

// Every rejected input returns this text, and `values` is left as it was.
const char kInvalid[] = "参数无效";

// Leaves out the custom row, so a pixel-size follow-up never derives a size from that row's table
// entry.
bool IsTableRow(int row) { return row >= 0 && row < LensCalculator::CustomRow(); }

// Goes through NumberText so the decimal sign does not follow the locale.
std::string Fixed(const char* format, float value) { return NumberText::FormatDouble(format, value); }

}  // namespace

const std::vector<LensSensor>& LensCalculator::Sensors()
{
    static const std::vector<LensSensor> kSensors = {
        {"1.1英寸", 12.0f, 12.0f}, {"1英寸", 12.7f, 9.6f},     {"2/3英寸", 8.8f, 6.6f},
        {"1/1.8英寸", 7.2f, 5.4f}, {"1/2英寸", 6.4f, 4.8f},    {"1/2.5英寸", 5.8f, 4.3f},
        {"1/3英寸", 4.8f, 3.6f},   {"1/4英寸", 3.2f, 2.4f},    {"自定义", 1.0f, 1.0f},
    };
    return kSensors;
}

// A sensor change recomputes the pixel size from the height, as a height edit does; e.g. row 2
// (6.6 mm) at 960 rows gives 6.6 / 960 * 1000 = 6.875 µm.
void LensCalculator::OnSensorChanged(LensValues& values) { OnResolutionHeightChanged(values); }

void LensCalculator::OnResolutionWidthChanged(LensValues& values)
{
    // Default values: row 5 (5.8 mm) at 1280 columns gives 5.8 / 1280 * 1000 ≈ 4.53 µm.
    if (IsTableRow(values.sensorRow) && values.resolutionWidth > 0)
        values.pixelSizeUm = Sensors()[values.sensorRow].widthMm / static_cast<float>(values.resolutionWidth) * 1000.0f;
}

void LensCalculator::OnResolutionHeightChanged(LensValues& values)
{
    if (IsTableRow(values.sensorRow) && values.resolutionHeight > 0)
        values.pixelSizeUm =
            Sensors()[values.sensorRow].heightMm / static_cast<float>(values.resolutionHeight) * 1000.0f;
}

std::string LensCalculator::Calculate(LensValues& values)
{
    // Unlike IsTableRow, this accepts the custom row, whose size is derived below.
    if (values.sensorRow < 0 || values.sensorRow > CustomRow())
        return kInvalid;
    float w = Sensors()[values.sensorRow].widthMm;
    float h = Sensors()[values.sensorRow].heightMm;
    // Custom sensor: pixel size in mm times the resolution; 38 µm at 1280 × 960 gives 48.64 ×
    // 36.48 mm.
    if (IsCustom(values.sensorRow)) {
        w = values.pixelSizeUm / 1000.0f * static_cast<float>(values.resolutionWidth);
        h = values.pixelSizeUm / 1000.0f * static_cast<float>(values.resolutionHeight);
    }
    // Written as a negated test so that NaN is refused too; a side under 1 mm is refused.
    if (!(w >= 1.0f && h >= 1.0f))
        return kInvalid;

    const float focal = values.focalLengthMm;
    const float distance = values.workingDistanceMm;
    // Results go into a copy, and `values` takes them only after every figure has proved finite.
    LensValues computed = values;
    std::string text;
    bool heightDecides = false;
    switch (values.mode) {
    case kLensFocalLength: {
        if (!(values.fovWidthMm >= 1.0f && values.fovHeightMm >= 1.0f && distance >= 1.0f))
            return kInvalid;
        // Sensor 5.8 × 4.3 mm, distance 200, field 100 × 100: 11.6 by width, 8.6 by height; the
        // smaller, 8.6, is kept, and heightDecides records that the height gave it.
        const float byWidth = w * distance / values.fovWidthMm;
        const float byHeight = h * distance / values.fovHeightMm;
        heightDecides = byWidth > byHeight;
        computed.focalLengthMm = byWidth < byHeight ? byWidth : byHeight;
        text = "焦距:" + Fixed("%0.1f", computed.focalLengthMm) + "\r\n";
        break;
    }
    case kLensWorkingDistance: {
        if (!(values.fovWidthMm >= 1.0f && values.fovHeightMm >= 1.0f && focal >= 1.0f))
            return kInvalid;
        // Focal length 25 with the same sensor and field: 431.0 by width, 581.4 by height; the
        // larger is kept, and heightDecides marks the height.
        const float byWidth = focal * values.fovWidthMm / w;
        const float byHeight = focal * values.fovHeightMm / h;
        heightDecides = byWidth < byHeight;
        computed.workingDistanceMm = byHeight > byWidth ? byHeight : byWidth;
        text = "工作距离:" + Fixed("%0.1f", computed.workingDistanceMm) + "\r\n";
        break;
    }
    case kLensFieldOfView:
        if (!(focal >= 1.0f && distance >= 1.0f))
            return kInvalid;
        // Defaults: 5.8 * 200 / 25 = 46.4 and 4.3 * 200 / 25 = 34.4 mm; the width then gives the
        // magnification 5.8 / 46.4 = 0.125.
        computed.fovWidthMm = w * distance / focal;
        computed.fovHeightMm = distance * h / focal;
        text = "视野范围:" + Fixed("%0.1f", computed.fovWidthMm) + ", " + Fixed("%0.1f", computed.fovHeightMm) + "\r\n";
        break;
    default:
        return kInvalid;
    }
    // Taken from the side that decided the result, so it matches the figure that was kept.
    const float magnification = heightDecides ? h / computed.fovHeightMm : w / computed.fovWidthMm;
    // values near the float limit overflow; an infinite or undefined figure is no answer
    if (!std::isfinite(magnification) || !std::isfinite(computed.focalLengthMm) ||
        !std::isfinite(computed.workingDistanceMm) || !std::isfinite(computed.fovWidthMm) ||
        !std::isfinite(computed.fovHeightMm))
        return kInvalid;
    values = computed;
    return text + "放大倍率: " + Fixed("%0.3f", magnification);
}

std::string LensCalculator::FormatFloat(float value) { return NumberText::FormatDouble("%.6g", value); }

float LensCalculator::ParseFloat(const std::string& text)
{
    const double value = NumberText::ParseDouble(text);
    // NaN would otherwise reach the field as a value.
    if (std::isnan(value))
        return 0.0f;  // "nan" is no number a user means
    // Clamping keeps the conversion to float within range; "1e40" reads as FLT_MAX.
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

int LensCalculator::ParseInt(const std::string& text) { return NumberText::ParseInt(text); }
