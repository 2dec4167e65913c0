// The canvas window: painting a sight's elements, the auto-refresh timer and input forwarding.
#include "CCanvasWidget.h"
#include "LineElements.h"
#include "Marks.h"
#include "ObjectEvents.h"
#include "TestObjects.h"
#include "WaitForEvents.h"
#include "ZkImageQt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// The application lives for the test run and is gone before static destructors run, which
// Qt does not survive.
class QtEnvironment : public ::testing::Environment {
public:
    // QApplication keeps references to argc and argv, so they are members that live as long as the
    // app they are passed to.
    void SetUp() override { app = std::make_unique<QApplication>(argc, argv); }
    void TearDown() override { app.reset(); }
    std::unique_ptr<QApplication> app;

private:
    int argc = 1;
    char name[24] = "test_platform_canvas_ui";
    char* argv[2] = {name, nullptr};
};

// gtest owns the registered environment. The pointer is kept only to reach the app.
QtEnvironment* const g_qt =
    static_cast<QtEnvironment*>(::testing::AddGlobalTestEnvironment(new QtEnvironment));

QApplication* App() { return g_qt->app.get(); }

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false lets every paint event through after it is counted.
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

struct CanvasFixture : ::testing::Test {
    // The frame is grey 40 and is fed before the widget exists, so the first paint already shows
    // it. TearDown empties the view's element list before the widget and the frame are destroyed.
    void SetUp() override
    {
        App();
        frame = zkCreateImage(RIT_GRAY, 320, 240);
        std::memset(zkiGetData(frame), 40, zkiGetSize(frame));
        view.FeedFrame(frame, 0);
        widget.reset(CreateCanvasWindow(&view, nullptr, "camera_pro_sight", 320, 240, QRect(0, 0, 320, 240)));
        ASSERT_NE(widget, nullptr);
    }
    void TearDown() override
    {
        view.RemoveAll(nullptr);
        widget.reset();
        zkDestroyImage(frame);
    }
    // RGB32 gives pixel() a fixed format for the colour comparisons.
    QImage Grab() { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    RecordingView view;
    ZkImage frame = nullptr;
    std::unique_ptr<CCanvasWidget> widget;
};

}  // namespace

TEST_F(CanvasFixture, PaintsTheFrameAndOneElementOfEachFamily)
{
    TestBox tool;  // stands in for a vision tool: an area caliber
    tool.Create(&view, "blob1", -1, -1);
    tool.SetClientRect(200, 20, 80, 60);
    tool.SetBorderColor(zkRgba(0, 0, 255));
    tool.SetLineWidth(3);
    CFreeLine line;
    line.Create(&view, "ml1", -1, -1);
    for (int i = 0; i < 4; ++i)
        line.SetGeometryAt(i, std::initializer_list<double>{20, 200, 180, 200}.begin()[i], i == 3);
    line.SetBorderColor(zkRgba(255, 0, 0));
    line.SetLineWidth(3);
    CShapeEx shape;
    shape.Create(&view, "shape1", -1, -1);
    shape.SetClientRect(20, 20, 60, 60);
    shape.SetBodyColor(zkRgba(0, 255, 0));  // alpha 0: opaque
    view.AddUC(&tool, 0);
    view.AddUC(&line, 0);
    view.AddUC(&shape, 0);

    const QImage image = Grab();
    ASSERT_EQ(image.size(), QSize(320, 240));
    // Pixel (150, 120) is covered by none of the three elements.
    EXPECT_EQ(QColor(image.pixel(150, 120)), QColor(40, 40, 40)) << "the frame shows through";
    const QColor onLine = image.pixel(100, 200);
    EXPECT_GT(onLine.red(), 200);
    EXPECT_LT(onLine.green(), 80);
    const QColor inShape = image.pixel(50, 50);
    EXPECT_GT(inShape.green(), 200);
    EXPECT_LT(inShape.red(), 80);
    // Pixel (200, 50) lies on the tool's 3-pixel left border, at x = 200.
    const QColor onTool = image.pixel(200, 50);
    EXPECT_GT(onTool.blue(), 200);
    EXPECT_LT(onTool.red(), 80);
}

TEST_F(CanvasFixture, AutoRefreshRepaintsAfterACameraThreadFeeds)
{
    view.EnableAutoRefresh(1, 25);
    PaintCounter counter;
    widget->installEventFilter(&counter);
    widget->show();
    // The first paint after show is awaited, then the dirty flag is cleared and the widget
    // repainted, so any later paint comes from the camera thread's feed.
    ASSERT_TRUE(WaitFor([&] { return counter.paints > 0; }));
    // start from a clean state: nothing changed, everything painted
    view.TakeDirty();
    widget->repaint();
    App()->processEvents();
    const int before = counter.paints;
    std::thread camera([&] {
        ZkImage bright = zkCreateImage(RIT_GRAY, 320, 240);
        std::memset(zkiGetData(bright), 200, zkiGetSize(bright));
        view.FeedFrame(bright, 0);
        zkDestroyImage(bright);
    });
    camera.join();
    // Nothing asks the widget to repaint. Only the 25 ms refresh timer seeing the dirty flag can
    // produce the extra paint and the brightness of 200.
    EXPECT_TRUE(WaitFor([&] { return counter.paints > before; }));
    EXPECT_EQ(QColor(Grab().pixel(5, 5)), QColor(200, 200, 200));
}

TEST_F(CanvasFixture, AToolHoldingTheUiLockNeverBlocksPainting)
{
    const QImage before = Grab();
    std::atomic<bool> locked{false}, release{false};
    std::thread inspector([&] {
        view.LockUI();
        locked = true;
        while (!release)
            std::this_thread::yield();
        view.UnlockUI();
    });
    while (!locked)
        std::this_thread::yield();
    // The inspector thread holds the UI lock the whole time, so the grab must match the picture
    // taken before.
    const QImage during = Grab();  // returns at once with the last picture
    release = true;
    inspector.join();
    EXPECT_EQ(during, before);
}

TEST_F(CanvasFixture, MouseInputReachesTheDelegate)
{
    TestBox tool;
    tool.Create(&view, "t1", -1, -1);
    tool.SetClientRect(100, 100, 50, 50);
    view.AddUC(&tool, 0);
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QMouseEvent e(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(widget.get(), &e);
    };
    // The press at (120, 120) lands inside the 100..150 box. A drag of (10, 5) moves its left edge
    // from 100 to 110, and the last event recorded is the move.
    send(QEvent::MouseButtonPress, {120, 120}, Qt::LeftButton);
    send(QEvent::MouseMove, {130, 125}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {130, 125}, Qt::NoButton);
    EXPECT_EQ(tool.GetCurRect().left, 110);
    ASSERT_FALSE(view.events.empty());
    EXPECT_EQ(view.events.back().code, ZOE_MOVED);
}

TEST_F(CanvasFixture, QtPrintsKeepChineseCaptions)
{
    CLabel label;
    label.Create(&view, "l1", -1, -1);
    label.SetCaption("合格");
    label.SetTextColor(zkRgba(255, 255, 255));
    label.SetFontSize(40);
    label.SetClientRect(10, 10, 200, 60);
    view.AddUC(&label, 0);
    const auto whitePixels = [](ZkImage print) {
        int count = 0;
        // Counts pixels whose byte 0 is above 200 in the top-left 120 x 80 region, where the
        // label's glyphs begin.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
                count += zkiGetData(print)[y * zkiGetWidthStep(print) + x * 3] > 200;
        return count;
    };
    // The plain print is taken with no renderer installed. The renderer is reset afterwards so
    // that later tests start without the Qt renderer.
    CWindowDelegate::SetPrintRenderer(nullptr);
    ZkImage plain = view.GetWindowPrint();
    InstallQtPrintRenderer();
    ZkImage qt = view.GetWindowPrint();
    CWindowDelegate::SetPrintRenderer(nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(zkiGetWidth(qt), 320);
    EXPECT_GT(whitePixels(qt), 2 * whitePixels(plain)) << "two CJK glyphs, not two question marks";
    // Pixel (300, 200) lies outside the label's 10..210 by 10..70 box, so it shows the grey 40
    // frame.
    EXPECT_EQ(zkiGetData(qt)[200 * zkiGetWidthStep(qt) + 300 * 3], 40) << "the frame is in the print";
    zkDestroyImage(qt);
    zkDestroyImage(plain);
}

TEST(ZkImageQt, ViewsShareThePixelsInEveryType)
{
    ZkImage rgb = zkCreateImage(RIT_RGB, 3, 2);
    // Row 1 is reached through the row stride and column 2 at 3 bytes per pixel.
    std::uint8_t* p = zkiGetData(rgb) + zkiGetWidthStep(rgb) + 2 * 3;
    p[0] = 10, p[1] = 20, p[2] = 30;  // B, G, R
    EXPECT_EQ(QColor(zkiAsQImage(rgb).pixel(2, 1)), QColor(30, 20, 10));
    ZkImage bin = zkCreateImage(RIT_BIN, 2, 1);
    zkiGetData(bin)[1] = 1;
    // A binary value of 1 shows as white.
    EXPECT_EQ(QColor(zkiAsQImage(bin).pixel(1, 0)), QColor(255, 255, 255));
    EXPECT_TRUE(zkiAsQImage(nullptr).isNull());
    zkDestroyImage(bin);
    zkDestroyImage(rgb);
}
