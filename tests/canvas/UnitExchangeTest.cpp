// Pixel-to-unit conversion of lengths and areas.
#include "CUnitExchange.h"

#include <gtest/gtest.h>

TEST(UnitExchange, ConvertsLengthsAndAreasPerUnit)
{
    CUnitExchange ue;
    // At 0.5 mm per pixel, 100 pixels are 50 mm and 100 square pixels are 25 mm².
    ue.SetScaleEx(0.5, 0.5);  // mm per pixel
    ue.SetReferLength(40.0);
    ue.SetReferArea(400.0);
    struct Case { int unit; double length, area; const char* text; };
    // Unit -1 divides by the reference values, 100 / 40 = 2.5 and 100 / 400 = 0.25; an unknown
    // unit such as 42 falls back to pixels.
    const Case cases[] = {
        {0, 100.0, 100.0, "像素(pix)"}, {1, 50.0, 25.0, "毫米(mm)"},  {2, 50.0 / 25.4, 25.0 / 645.16, "英寸(inch)"},
        {3, 5.0, 0.25, "厘米(cm)"},      {6, 50000.0, 25.0e6, "微米(um)"}, {-1, 2.5, 0.25, "参考比例"},
        {42, 100.0, 100.0, "像素(pix)"},
    };
    for (const Case& c : cases) {
        ue.SetUnit(c.unit);
        EXPECT_NEAR(ue.GetRealVal(100.0, 1, 0), c.length, 1e-9) << c.unit;
        EXPECT_NEAR(ue.GetRealVal(100.0, 2, 0), c.area, 1e-9) << c.unit;
        EXPECT_EQ(ue.GetText(0), c.text);
    }
}

TEST(UnitExchange, AnisotropicScalesAndBadInput)
{
    CUnitExchange ue;
    ue.SetUnit(1);
    ue.SetScaleEx(0.1, 0.2);
    EXPECT_NEAR(ue.GetRealLength(30.0, 0.0), 3.0, 1e-12);
    EXPECT_NEAR(ue.GetRealLength(0.0, 20.0), 4.0, 1e-12);
    // The axes combine by Pythagoras: 3 mm across and 4 mm down give 5 mm.
    EXPECT_NEAR(ue.GetRealLength(30.0, 20.0), 5.0, 1e-12);
    ue.SetScaleEx(0.0, -1.0);
    EXPECT_EQ(ue.GetScale(0), 0.1) << "a non-positive scale is ignored";
    ue.SetReferLength(0.0);
    EXPECT_EQ(ue.GetReferLength(), 1.0) << "the reference never divides by zero";
    ue.Reset();
    EXPECT_EQ(ue.GetUnit(), 0);
    EXPECT_EQ(ue.GetScale(1), 1.0);
}
