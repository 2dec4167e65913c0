// The area reference and perspective dialogs: what the area dialog shows at start, what "设置"
// stores, a figure that keeps its canvas points while the canvas scrolls, and bars that reach
// every pixel of a large frame at 1:1 however the dialogs are sized.
#include "CCanvasWidget.h"
#include "CDlgAreaRefer.h"
#include "CDlgCaliPerspective.h"
#include "CFreePolygon.h"
#include "CScaleEditor.h"
#include "CUnitExchange.h"

#include <gtest/gtest.h>

#include "ZkInputEvent.h"

#include <QApplication>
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

// Window position of canvas point (x, y).
QPointF InWindow(CWindowDelegate* view, double x, double y)
{
    const __zk_point_f64_ p = zkvCanvasToWindow(view->GetLayout(), x, y);
    return {p.x, p.y};
}

bool Shows(QWidget* canvas, const QPointF& p)
{
    return p.x() >= 0 && p.y() >= 0 && p.x() < canvas->width() && p.y() < canvas->height();
}

// With the bars at their ends the frame's first and last pixels are in the window: the bars'
// ranges are the view's for the window's present size.
void ExpectBarsReachEveryPixel(CWindowDelegate* view, QWidget* canvas, QScrollBar* h, QScrollBar* v, const char* when)
{
    SCOPED_TRACE(when);
    QApplication::processEvents();  // the layout sizes the canvas
    const int w = view->GetCanvasWidth(), hgt = view->GetCanvasHeight();
    EXPECT_EQ(h->maximum(), w - canvas->width());
    EXPECT_EQ(v->maximum(), hgt - canvas->height());
    EXPECT_EQ(h->pageStep(), canvas->width());
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    EXPECT_TRUE(Shows(canvas, InWindow(view, w - 0.5, hgt - 0.5)));
    h->setValue(0);
    v->setValue(0);
    EXPECT_TRUE(Shows(canvas, InWindow(view, 0.5, 0.5)));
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

TEST_F(AreaRefer, BarsFollowTheCanvasAsTheDialogIsLaidOutAndResized)
{
    CScaleEditor* editor = m_dialog.Editor();
    QWidget* canvas = m_dialog.Canvas();
    ExpectBarsReachEveryPixel(editor, canvas, m_dialog.HorizontalBar(), m_dialog.VerticalBar(), "laid out");
    const QSize laidOut = canvas->size();
    m_dialog.resize(m_dialog.width() - 150, m_dialog.height() - 120);
    QApplication::processEvents();
    ASSERT_LT(canvas->width(), laidOut.width());
    ASSERT_LT(canvas->height(), laidOut.height());
    ExpectBarsReachEveryPixel(editor, canvas, m_dialog.HorizontalBar(), m_dialog.VerticalBar(), "shrunk");
    m_dialog.HorizontalBar()->setValue(m_dialog.HorizontalBar()->maximum());
    m_dialog.resize(m_dialog.width() + 300, m_dialog.height() + 200);
    ExpectBarsReachEveryPixel(editor, canvas, m_dialog.HorizontalBar(), m_dialog.VerticalBar(), "grown");
    EXPECT_EQ(editor->GetScrollBarPos(0), m_dialog.HorizontalBar()->value()) << "bar and view agree";
}

TEST(Perspective, TheDefaultQuadrilateralOfALargeFrameCanBeScrolledIntoSight)
{
    ZkImage frame = zkCreateImage(RIT_GRAY, 2448, 2048);
    {
        CDlgCaliPerspective dialog;
        dialog.m_pImage = frame;
        dialog.show();
        ASSERT_TRUE(dialog.Canvas());
        QApplication::processEvents();
        CWindowDelegate* view = dialog.View();
        QWidget* canvas = dialog.Canvas();
        const __zk_rect quad = dialog.Quadrilateral()->GetCurRect();
        EXPECT_EQ(quad.left, 612);
        EXPECT_EQ(quad.top, 512);
        EXPECT_FALSE(Shows(canvas, InWindow(view, quad.left, quad.top))) << "out of sight at the start";
        dialog.HorizontalBar()->setValue(quad.left);
        dialog.VerticalBar()->setValue(quad.top);
        EXPECT_TRUE(Shows(canvas, InWindow(view, quad.left + 0.5, quad.top + 0.5)));
        ExpectBarsReachEveryPixel(view, canvas, dialog.HorizontalBar(), dialog.VerticalBar(), "perspective");
        dialog.FillWindowBox()->setChecked(true);
        EXPECT_FALSE(dialog.HorizontalBar()->isEnabled());
        EXPECT_FALSE(dialog.VerticalBar()->isEnabled());
        EXPECT_TRUE(Shows(canvas, InWindow(view, 2447.5, 2047.5))) << "the whole frame fits";
        dialog.FillWindowBox()->setChecked(false);
        EXPECT_TRUE(dialog.VerticalBar()->isEnabled());
        ExpectBarsReachEveryPixel(view, canvas, dialog.HorizontalBar(), dialog.VerticalBar(), "1:1 again");
    }
    zkDestroyImage(frame);
}

}  // namespace
