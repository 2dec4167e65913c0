// The lens arithmetic: the three modes with their validity rules, the pixel-size follow-ups, the texts.
#include "LensCalculator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <functional>
#include <string>

namespace {

// The custom sensor's size is pixel size times resolution: 5.5 um times 1280 by 960 is 7.04 by
// 5.28 mm.
LensValues Custom(float pixelUm, int width, int height)
{
    LensValues v;
    v.sensorRow = LensCalculator::CustomRow();
    v.pixelSizeUm = pixelUm;
    v.resolutionWidth = width;
    v.resolutionHeight = height;
    return v;
}

// Applies change to a copy of v (the defaults unless given), so a case states only the fields it
// alters.
LensValues With(std::function<void(LensValues&)> change, LensValues v = LensValues())
{
    change(v);
    return v;
}

}  // namespace

TEST(LensCalculator, SensorTableStartsOnTheQuarterInchRowAndEndsWithCustom)
{
    const auto& sensors = LensCalculator::Sensors();
    // Nine rows, with index 8 the custom row at the end.
    ASSERT_EQ(sensors.size(), 9u);
    EXPECT_STREQ(sensors[LensValues().sensorRow].name, "1/2.5英寸");
    EXPECT_STREQ(sensors.back().name, "自定义");
    EXPECT_TRUE(LensCalculator::IsCustom(8));
    EXPECT_FALSE(LensCalculator::IsCustom(5));
}

TEST(LensCalculator, ModesGiveTheirQuantityAndMagnification)
{
    struct Case {
        const char* what;
        LensValues values;
        const char* text;
    };
    // The defaults (focal 25 mm, distance 200 mm, field 46.4 by 34.4 mm) imply a 5.8 by 4.3 mm
    // sensor and 25/200 = 0.125. In focal mode each side gives sensor times distance over field,
    // and the smaller wins: for 100 by 50, 11.6 beats 17.2. In distance mode the larger of field
    // times focal over sensor wins: 431.0 beats 290.7. Any input the mode reads that is 0.5, 0 or
    // negative, a custom sensor under 1 mm, an unknown mode or an overflow gives the invalid text.
    const Case cases[] = {
        {"defaults: field of view of the 1/2.5-inch sensor", LensValues(), "视野范围:46.4, 34.4\r\n放大倍率: 0.125"},
        {"custom 5.5 um at 1280 x 960 is a 7.04 x 5.28 mm sensor",
         With([](LensValues& v) { v.focalLengthMm = 10; v.workingDistanceMm = 1000; }, Custom(5.5f, 1280, 960)),
         "视野范围:704.0, 528.0\r\n放大倍率: 0.010"},
        {"focal length, the width decides",
         With([](LensValues& v) { v.mode = kLensFocalLength; v.fovWidthMm = 100; v.fovHeightMm = 50; }),
         "焦距:11.6\r\n放大倍率: 0.058"},
        {"focal length, the height decides",
         With([](LensValues& v) { v.mode = kLensFocalLength; v.fovWidthMm = 50; v.fovHeightMm = 100; }),
         "焦距:8.6\r\n放大倍率: 0.043"},
        {"focal length ignores the focal field, 0.5 included",
         With([](LensValues& v) { v.mode = kLensFocalLength; v.focalLengthMm = 0.5f; v.fovWidthMm = 100; v.fovHeightMm = 50; }),
         "焦距:11.6\r\n放大倍率: 0.058"},
        {"working distance, the width decides",
         With([](LensValues& v) { v.mode = kLensWorkingDistance; v.fovWidthMm = 100; v.fovHeightMm = 50; }),
         "工作距离:431.0\r\n放大倍率: 0.058"},
        {"working distance, the height decides",
         With([](LensValues& v) { v.mode = kLensWorkingDistance; v.fovWidthMm = 50; v.fovHeightMm = 100; }),
         "工作距离:581.4\r\n放大倍率: 0.043"},
        {"working distance with a 0 x 0 field", With([](LensValues& v) { v.mode = kLensWorkingDistance; }), "参数无效"},
        {"working distance with focal 0.5",
         With([](LensValues& v) { v.mode = kLensWorkingDistance; v.focalLengthMm = 0.5f; v.fovWidthMm = 100; v.fovHeightMm = 50; }),
         "参数无效"},
        {"field of view with focal 0.5", With([](LensValues& v) { v.focalLengthMm = 0.5f; }), "参数无效"},
        {"field of view with distance 0.5", With([](LensValues& v) { v.workingDistanceMm = 0.5f; }), "参数无效"},
        {"focal length with a field 0.5 high",
         With([](LensValues& v) { v.mode = kLensFocalLength; v.fovWidthMm = 100; v.fovHeightMm = 0.5f; }), "参数无效"},
        {"custom sensor under 1 mm wide", Custom(0.5f, 1280, 960), "参数无效"},
        {"custom sensor of a negative resolution", Custom(5.5f, -1280, 960), "参数无效"},
        {"no such mode", With([](LensValues& v) { v.mode = 3; }), "参数无效"},
        {"a figure that overflows the float range", Custom(FLT_MAX, 1280, 960), "参数无效"},
    };
    for (const Case& c : cases) {
        LensValues values = c.values;
        EXPECT_EQ(LensCalculator::Calculate(values), c.text) << c.what;
    }
}

TEST(LensCalculator, TheComputedQuantityIsStoredAndAFailureChangesNothing)
{
    LensValues values;
    // Field-of-view mode stores its field. Distance mode then reads that field back: 46.4 * 25 /
    // 5.8 = 200. Focal mode then gives 5.8 * 200 / 46.4 = 25.
    LensCalculator::Calculate(values);
    EXPECT_NEAR(values.fovWidthMm, 46.4f, 1e-4f);
    EXPECT_NEAR(values.fovHeightMm, 34.4f, 1e-4f);

    values.mode = kLensWorkingDistance;
    values.workingDistanceMm = 0;
    LensCalculator::Calculate(values);
    EXPECT_NEAR(values.workingDistanceMm, 200.0f, 1e-3f);  // back from the field it gave

    values.mode = kLensFocalLength;
    values.focalLengthMm = 0;
    LensCalculator::Calculate(values);
    EXPECT_NEAR(values.focalLengthMm, 25.0f, 1e-4f);

    // A focal length of 0.5 makes the calculation invalid, and neither the field of 7 nor the
    // focal value is touched.
    LensValues invalid = With([](LensValues& v) { v.focalLengthMm = 0.5f; v.fovWidthMm = 7; });
    LensCalculator::Calculate(invalid);
    EXPECT_EQ(invalid.fovWidthMm, 7.0f);
    EXPECT_EQ(invalid.focalLengthMm, 0.5f);
}

TEST(LensCalculator, PixelSizeFollowsATableSensorOnly)
{
    using Step = void (*)(LensValues&);
    struct Case {
        const char* what;
        LensValues values;
        Step step;
        const char* pixel;
    };
    // Pixel size is sensor height over rows (4.3 mm / 960 = 4.47917 um) or width over columns (5.8
    // / 1280 = 4.53125). It stays at its 38 when the count is 0 or negative, when the sensor is
    // custom, or when the row lies outside the table.
    const Case cases[] = {
        {"sensor chosen: height / rows", LensValues(), LensCalculator::OnSensorChanged, "4.47917"},
        {"height edited", LensValues(), LensCalculator::OnResolutionHeightChanged, "4.47917"},
        {"width edited: width / columns", LensValues(), LensCalculator::OnResolutionWidthChanged, "4.53125"},
        {"sensor chosen with 0 rows", With([](LensValues& v) { v.resolutionHeight = 0; }),
         LensCalculator::OnSensorChanged, "38"},
        {"width edited to 0", With([](LensValues& v) { v.resolutionWidth = 0; }),
         LensCalculator::OnResolutionWidthChanged, "38"},
        {"height edited below 0", With([](LensValues& v) { v.resolutionHeight = -5; }),
         LensCalculator::OnResolutionHeightChanged, "38"},
        {"custom sensor chosen", Custom(5.5f, 1280, 960), LensCalculator::OnSensorChanged, "5.5"},
        {"custom sensor, width edited", Custom(5.5f, 640, 960), LensCalculator::OnResolutionWidthChanged, "5.5"},
        {"a row out of the table", With([](LensValues& v) { v.sensorRow = 42; }), LensCalculator::OnSensorChanged, "38"},
    };
    for (const Case& c : cases) {
        LensValues values = c.values;
        c.step(values);
        EXPECT_EQ(LensCalculator::FormatFloat(values.pixelSizeUm), c.pixel) << c.what;
    }
}

TEST(LensCalculator, NumbersAreTheSameUnderADecimalCommaLocale)
{
    // setlocale returns a pointer that later calls may overwrite, so the name is copied before
    // switching. If the switch fails, the locale is unchanged and the test is skipped.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    LensValues values;
    const std::string text = LensCalculator::Calculate(values);
    const std::string shown = LensCalculator::FormatFloat(values.fovWidthMm);
    const float parsed = LensCalculator::ParseFloat("12.5");
    // All results are taken under the comma locale, and the locale is restored before any check
    // runs.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, "视野范围:46.4, 34.4\r\n放大倍率: 0.125");
    EXPECT_EQ(shown, "46.4");
    EXPECT_EQ(parsed, 12.5f);
}

TEST(LensCalculator, FieldTextsParseTheLeadingNumber)
{
    // Only the leading number is read: "12,5" stops at the comma, and "2e2mm" gives 200. "nan" and
    // empty text give 0, and out-of-range values clamp to plus or minus FLT_MAX.
    const std::pair<const char*, float> floats[] = {
        {"25", 25.0f}, {" 5.5", 5.5f}, {"12,5", 12.0f}, {"abc", 0.0f}, {"", 0.0f},
        {"nan", 0.0f}, {"1e39", FLT_MAX}, {"-1e39", -FLT_MAX}, {"2e2mm", 200.0f},
    };
    for (const auto& [text, value] : floats)
        EXPECT_EQ(LensCalculator::ParseFloat(text), value) << text;
    // ParseInt truncates a decimal and keeps the sign.
    const std::pair<const char*, int> ints[] = {{"1280", 1280}, {"960.7", 960}, {"x", 0}, {"-3", -3}};
    for (const auto& [text, value] : ints)
        EXPECT_EQ(LensCalculator::ParseInt(text), value) << text;
    // FormatFloat drops trailing zeros and the point.
    EXPECT_EQ(LensCalculator::FormatFloat(38.0f), "38");
    EXPECT_EQ(LensCalculator::FormatFloat(0.0f), "0");
}
