// The key table, the [SHOWMENU] rules and the cascade of the sight windows.
#include "KeyTable.h"
#include "MenuCustomisation.h"
#include "TileLayout.h"

#include <gtest/gtest.h>

// Each case pairs a key with the command id it sends, and 0 means the key sends nothing. Four ids
// have two keys each: 57634 (Ctrl+C, Ctrl+Insert), 57637 (Ctrl+V, Shift+Insert), 57635 (Ctrl+X,
// Shift+Delete) and 57643 (Ctrl+Z, Alt+Backspace).
TEST(KeyTable, EachKeySendsItsCommand)
{
    struct Case { QKeyCombination key; int id; };
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_N, 57600},     {Qt::CTRL | Qt::Key_C, 57634},    {Qt::CTRL | Qt::Key_Insert, 57634},
        {Qt::CTRL | Qt::Key_V, 57637},     {Qt::SHIFT | Qt::Key_Insert, 57637}, {Qt::CTRL | Qt::Key_X, 57635},
        {Qt::SHIFT | Qt::Key_Delete, 57635}, {Qt::CTRL | Qt::Key_Z, 57643},  {Qt::ALT | Qt::Key_Backspace, 57643},
        {QKeyCombination(Qt::Key_F6), 57680}, {Qt::SHIFT | Qt::Key_F6, 57681}, {Qt::CTRL | Qt::Key_O, 33113},
        {Qt::CTRL | Qt::Key_S, 33114},
        // nothing else: no F1, and neither close nor New Project has a key
        {QKeyCombination(Qt::Key_F1), 0},  {Qt::CTRL | Qt::SHIFT | Qt::Key_N, 0}, {QKeyCombination(Qt::Key_N), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandOfKey(c.key), c.id) << c.key.toCombined();
    // The table holds 13 entries, one for each case above with a non-zero id.
    EXPECT_EQ(MainFrameKeys().size(), 13u);
}

// A value reads "position:items". A list of comma-terminated indices removes those items, a "~"
// removes the whole menu, and anything else parses to None.
TEST(ShowMenu, ValuesAsTheyParse)
{
    using Kind = ShowMenuRule::Kind;
    struct Case { const char* value; Kind kind; int position; std::vector<int> items; };
    // Duplicate indices are kept. Blanks around each part are skipped, and a non-numeric part
    // reads as 0. An empty first index, a missing position, a missing colon or an unknown marker
    // such as "#" all yield None.
    const Case cases[] = {
        {"7:0,1,", Kind::RemoveItems, 7, {0, 1}},
        {"7:0,0,", Kind::RemoveItems, 7, {0, 0}},
        {"7:0,1", Kind::RemoveItems, 7, {0}},  // a last position without its comma is ignored
        {"7:~", Kind::RemoveMenu, 7, {}},
        {" 8 : ~ ", Kind::RemoveMenu, 8, {}},
        {"x:~", Kind::RemoveMenu, 0, {}},       // not a number counts as 0
        {" 3 : 2 , x , ", Kind::RemoveItems, 3, {2, 0}},
        {"7:#", Kind::None, 0, {}},
        {"7:", Kind::None, 0, {}},
        {":~", Kind::None, 0, {}},
        {"~", Kind::None, 0, {}},
        {"", Kind::None, 0, {}},
        {"7:,1,", Kind::None, 0, {}},
    };
    for (const Case& c : cases) {
        const ShowMenuRule rule = ParseShowMenuValue(QString::fromLatin1(c.value));
        EXPECT_EQ(rule.kind, c.kind) << c.value;
        // Position and items carry meaning only for a parsed rule, so None cases stop after the
        // kind check.
        if (rule.kind == Kind::None)
            continue;
        EXPECT_EQ(rule.position, c.position) << c.value;
        EXPECT_EQ(rule.items, c.items) << c.value;
    }
    // The key order runs from "help" first to "file" last.
    EXPECT_STREQ(ShowMenuKeyOrder().front(), "help");
    EXPECT_STREQ(ShowMenuKeyOrder().back(), "file");
}

// CascadeRects(count, area, step) offsets window i by step*i on both axes and shrinks every window
// by step*(count-1). For example, 3 windows with step 24 are each 752x552.
TEST(TileLayout, CascadeStepsOneTitleBarAndKeepsHalfTheArea)
{
    const QSize area(800, 600);
    const std::vector<QRect> one = CascadeRects(1, area, 24);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], QRect(0, 0, 800, 600)) << "a lone sight fills the area";

    const std::vector<QRect> three = CascadeRects(3, area, 24);
    ASSERT_EQ(three.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(three[size_t(i)], QRect(24 * i, 24 * i, 800 - 48, 600 - 48)) << i;

    // Thirty windows would shrink by 24*29 = 696 pixels, which is more than the area allows, so
    // the size stops at half the area, 400x300.
    const std::vector<QRect> many = CascadeRects(30, area, 24);
    EXPECT_EQ(many.back().size(), QSize(400, 300)) << "never below half the area";
    // A count of zero gives no rectangles.
    EXPECT_TRUE(CascadeRects(0, area, 24).empty());
}
