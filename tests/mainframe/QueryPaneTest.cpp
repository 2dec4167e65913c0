// The query pane: its page as a disabled child over the client area, following the pane's size.
#include "CPageCvql.h"
#include "CPaneCvql.h"

#include <gtest/gtest.h>

#include <QApplication>

TEST(QueryPane, HoldsItsPageDisabledAndFitted)
{
    CPaneCvql pane(nullptr);
    EXPECT_EQ(pane.Page(), nullptr);
    pane.AdjustLayout();  // nothing to fit yet
    ASSERT_TRUE(pane.OnCreate());
    CPageCvql* page = pane.Page();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isWindow());
    EXPECT_FALSE(page->isEnabled());
    pane.resize(300, 200);
    pane.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), pane.widget()->rect());
    pane.resize(420, 260);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->geometry(), pane.widget()->rect());
    EXPECT_EQ(page->font(), QApplication::font());
    page->ExecuteQuery();  // without a host the page runs nothing
    EXPECT_EQ(page->RedoState(), 0);
}
