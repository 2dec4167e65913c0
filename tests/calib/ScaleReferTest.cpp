// The area reference dialog: what it shows at start, what "设置" stores, and a figure that
// keeps its canvas points while the canvas scrolls.
#include "CDlgAreaRefer.h"
#include "CScaleEditor.h"
#include "CUnitExchange.h"

#include <gtest/gtest.h>

#include "ZkInputEvent.h"

#include <QCheckBox>
#include <QScrollBar>

namespace {

ZkInputEvent Mouse(ZkInputType type, int button, int x, int y)
{
    ZkInputEvent e;
    e.type = type;
    e.button = button;
    e.x = x;
    e.y = y;
    return e;
}

void Click(CScaleEditor* editor, int x, int y)
{
    int result = 0;
    editor->MsgProc(Mouse(ZkInputType::MousePress, ZBTN_LEFT, x, y), &result);
}

void EndAt(CScaleEditor* editor, int x, int y)
{
    int result = 0;
    editor->MsgProc(Mouse(ZkInputType::MouseRelease, ZBTN_RIGHT, x, y), &result);
}

class AreaRefer : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = zkCreateImage(RIT_GRAY, 1600, 1200);  // larger than the canvas window: it scrolls
        m_exchange.SetReferArea(100.25);
        m_exchange.SetUnit(1);
        m_exchange.SetScaleEx(0.5, 0.5);
        m_dialog.m_pImage = m_frame;
        m_dialog.m_pUnitExchange = &m_exchange;
        m_dialog.show();
        ASSERT_TRUE(m_dialog.Canvas());
        m_dialog.Editor()->SetScrollBarPos(0, 0);
        m_dialog.Editor()->SetScrollBarPos(0, 1);
    }
    void TearDown() override { zkDestroyImage(m_frame); }

    ZkImage m_frame = nullptr;
    CUnitExchange m_exchange;
    CDlgAreaRefer m_dialog;
};

TEST_F(AreaRefer, ShowsTheStoredAreaAndStoresTheDrawnOne)
{
    EXPECT_EQ(m_dialog.CurrentText(), QStringLiteral("100.250"));
    EXPECT_EQ(m_dialog.RealText(), QString::asprintf("%0.3f", m_exchange.GetRealVal(100.25, 2, 0)));

    CScaleEditor* editor = m_dialog.Editor();
    Click(editor, 10, 10);
    Click(editor, 110, 10);
    Click(editor, 110, 60);
    EndAt(editor, 10, 60);
    EXPECT_EQ(m_dialog.CurrentText(), QStringLiteral("5000.000"));
    m_dialog.OnSetReference();
    EXPECT_DOUBLE_EQ(m_exchange.GetReferArea(), 5000.0);

    Click(editor, 10, 10);  // a new figure of half a square pixel
    Click(editor, 11, 10);
    EndAt(editor, 10, 11);
    m_dialog.OnSetReference();
    EXPECT_DOUBLE_EQ(m_exchange.GetReferArea(), 1.0);
}

TEST_F(AreaRefer, ScrollingMidFigureMovesNothing)
{
    CScaleEditor* editor = m_dialog.Editor();
    Click(editor, 10, 10);
    Click(editor, 110, 10);
    const auto fixed = editor->Figure().Points();
    ASSERT_GT(m_dialog.HorizontalBar()->maximum(), 40);
    m_dialog.HorizontalBar()->setValue(40);
    m_dialog.FillWindowBox()->setChecked(true);
    EXPECT_FALSE(m_dialog.HorizontalBar()->isEnabled());
    for (std::size_t i = 0; i + 1 < fixed.size(); ++i) {
        EXPECT_EQ(editor->Figure().Points()[i].x, fixed[i].x);
        EXPECT_EQ(editor->Figure().Points()[i].y, fixed[i].y);
    }
    const double before = m_exchange.GetReferArea();
    int result = 0;
    editor->MsgProc(Mouse(ZkInputType::MouseRelease, ZBTN_RIGHT, 300, 300), &result);
    m_dialog.FillWindowBox()->setChecked(false);
    EXPECT_TRUE(m_dialog.HorizontalBar()->isEnabled());
    EXPECT_EQ(m_exchange.GetReferArea(), before) << "only 设置 stores";
}

}  // namespace
