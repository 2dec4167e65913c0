// Zoom factors and scroll steps of the child view.
#include "ZoomSteps.h"

#include <gtest/gtest.h>

TEST(ZoomSteps, TableEndsAndActualSize)
{
    // The table runs from 0.05 up to 4.0 at index 21, with actual size at kZoomActualSizeIndex,
    // and each step must be larger than the one before.
    EXPECT_FLOAT_EQ(ZoomStepTable[0], 0.05f);
    EXPECT_FLOAT_EQ(ZoomStepTable[1], 0.1f);
    EXPECT_FLOAT_EQ(ZoomStepTable[kZoomActualSizeIndex], 1.0f);
    EXPECT_FLOAT_EQ(ZoomStepTable[20], 2.0f);
    EXPECT_FLOAT_EQ(ZoomStepTable[21], 4.0f);
    for (int i = 1; i < kZoomStepCount; ++i)
        EXPECT_LT(ZoomStepTable[i - 1], ZoomStepTable[i]);
}

TEST(ZoomSteps, ScrollStepsStayInRange)
{
    struct Case {
        int code, position, expected;
    };
    // range 0..100, page 10, thumb at 42
    const Case cases[] = {
        {SC_LineUp, 0, 0},       {SC_LineUp, 5, 4},        {SC_LineDown, 100, 100},
        {SC_LineDown, 5, 6},     {SC_PageUp, 4, 0},        {SC_PageUp, 50, 40},
        {SC_PageDown, 95, 100},  {SC_PageDown, 50, 60},    {SC_ThumbPosition, 7, 42},
        {SC_ThumbTrack, 7, 42},  {SC_Top, 50, 0},          {SC_Bottom, 50, 100},
        {8, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " at " << c.position);
        EXPECT_EQ(NextScrollPosition(c.code, c.position, 0, 100, 10, 42), c.expected);
    }
    // A range of 120 gives a page of 10.
    EXPECT_EQ(ScrollPageFor(120), 10);
}
