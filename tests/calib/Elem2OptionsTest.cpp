// The measuring-element appearance dialog: what it shows for an element and what OK writes back.
#include "AreaElements.h"
#include "CDlgElem2Options.h"
#include "LineElements.h"

#include <QComboBox>

#include <gtest/gtest.h>

TEST(Elem2Options, AreaStyleAndFillShowAndStoreByTheirIndexes)
{
    CRectMv area;
    // With both bits 2 and 4 set, the style combo shows index 1, the index for bit 2.
    area.SetAppearanceStyle(0x40 | 2 | 4);  // another bit, and both value bits
    struct Case {
        int stored;
        int shownIndex;
        int chosenIndex;
        int written;
    };
    // Each case gives the stored display style, the fill index shown, the index chosen and the
    // style written; together they map index 0 to 9 (also shown for -3), 1 to 1, 2 to 2, 3 to 4
    // and 4 to 8.
    const Case cases[] = {{9, 0, 4, 8}, {-3, 0, 1, 1}, {4, 3, 0, 9}, {2, 2, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        area.SetDisplayStyle(c.stored);
        CDlgElem2Options dialog(&area);
        ASSERT_TRUE(dialog.IsArea());
        EXPECT_EQ(dialog.StyleCombo()->currentIndex(), 1) << "bit 2 wins over bit 4";
        EXPECT_EQ(dialog.FillStyleCombo()->currentIndex(), c.shownIndex);
        dialog.FillStyleCombo()->setCurrentIndex(c.chosenIndex);
        dialog.SetFillColor(zkRgba(10, 20, 30));
        dialog.OnConfirm();
        EXPECT_EQ(area.GetDisplayStyle(), c.written);
        EXPECT_EQ(area.GetAppearanceStyle(), 0x40 | 2) << "only bits 2 and 4 change";
        // For an area, the fill colour is written as its body colour.
        EXPECT_EQ(area.GetBodyColor().green, 20);
    }
}

TEST(Elem2Options, ALineKeepsItsBodyAndTextColourAndTakesLineTypeAndBorder)
{
    CFreeLine line;
    line.SetBodyColor(zkRgba(1, 2, 3));
    line.SetTextColor(zkRgba(4, 5, 6));
    line.SetAppearanceStyle(4);
    CDlgElem2Options dialog(&line);
    EXPECT_FALSE(dialog.IsArea());
    EXPECT_EQ(dialog.StyleCombo()->currentIndex(), 2);
    // Index 0 clears both bits; the line takes its line type and border colour, but the fill
    // colour changes neither its body nor its text colour.
    dialog.StyleCombo()->setCurrentIndex(0);
    dialog.LineTypeCombo()->setCurrentIndex(2);
    dialog.SetBorderColor(zkRgba(200, 0, 0));
    dialog.SetFillColor(zkRgba(9, 9, 9));
    dialog.OnConfirm();
    EXPECT_EQ(line.GetAppearanceStyle(), 0);
    EXPECT_EQ(line.GetLineType(), 2);
    EXPECT_EQ(line.GetBorderColor().red, 200);
    EXPECT_EQ(line.GetBodyColor().red, 1);
    EXPECT_EQ(line.GetTextColor().red, 4);
}
