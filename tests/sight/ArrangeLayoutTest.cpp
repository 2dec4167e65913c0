// The array-copy layout: grid, row, column and circle, and the count limits.
#include "ArrangeLayout.h"

#include <gtest/gtest.h>

namespace {

// The source's centre after each move, for a source at {100, 100, 140, 120} (centre 120, 110).
std::vector<__zk_point_> Centres(int mode, __zk_point_ base, int h, int v)
{
    // The source is 40 wide and 20 high, so adding 20 and 10 to its corner gives the centre that
    // each move carries.
    const __zk_rect source{100, 100, 140, 120};
    std::vector<__zk_point_> centres;
    for (const __zk_point_& m : ArrangeMoves(source, base, mode, h, v))
        centres.push_back({source.left + 20 + m.x, source.top + 10 + m.y});
    return centres;
}


}  // namespace

TEST(ArrangeLayout, GridRowAndColumnFillTheSpanFromTheSourceToTheBasePoint)
{
    // A 3 by 2 grid runs from centre (120, 110) to the base (220, 210). x steps by (220 - 120) / 2
    // = 50 and y by 100, and the moves list each column's rows before the next column.
    const std::vector<__zk_point_> grid = Centres(0, {220, 210}, 3, 2);
    const std::vector<__zk_point_> expectedGrid = {{120, 110}, {120, 210}, {170, 110}, {170, 210}, {220, 110}, {220, 210}};
    EXPECT_EQ(grid, expectedGrid);
    const std::vector<__zk_point_> row = Centres(1, {220, 500}, 3, 7);
    const std::vector<__zk_point_> expectedRow = {{120, 110}, {170, 110}, {220, 110}};
    EXPECT_EQ(row, expectedRow) << "a row keeps the source's height";
    const std::vector<__zk_point_> column = Centres(2, {900, 10}, 7, 2);
    const std::vector<__zk_point_> expectedColumn = {{120, 10}, {120, 110}};
    EXPECT_EQ(column, expectedColumn) << "a base point above: the source is last";
    EXPECT_TRUE(ArrangeMoves({0, 0, 9, 9}, {50, 50}, 4, 2, 2).empty()) << "an unknown kind lays out nothing";
}

TEST(ArrangeLayout, ACircleOfFourStartsOnTheSourceAndTurnsByQuarters)
{
    // The circle is centred on the base point, with a radius of 100 out to the source's centre, so
    // the four places sit a quarter turn apart.
    const std::vector<__zk_point_> circle = Centres(3, {120, 210}, 4, 0);  // base 100 below the centre
    const std::vector<__zk_point_> expected = {{120, 110}, {220, 210}, {120, 310}, {20, 210}};
    EXPECT_EQ(circle, expected);
}

TEST(ArrangeLayout, CountsAreKeptBetweenTwoAnd128)
{
    for (int typed : {0, 1, -3})
        EXPECT_EQ(ArrangeCount(typed), 2) << typed;
    EXPECT_EQ(ArrangeCount(129), 128);
    EXPECT_EQ(ArrangeCount(77), 77);
    // Both counts are clamped for the grid too: 129 becomes 128 and -3 becomes 2, giving 256
    // moves.
    EXPECT_EQ(ArrangeMoves({0, 0, 9, 9}, {500, 500}, 0, 129, -3).size(), 128u * 2u);
}
