// The window delegate: display list, selection, canvas editing and its events, frames and locks.
#include "ObjectEvents.h"
#include "TestObjects.h"
#include "ZkInputEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <cstring>
#include <thread>

namespace {

// A left-button event at a window point; at the fixture's scale 1, window and canvas points are
// the same.
ZkInputEvent Mouse(ZkInputType type, int x, int y, int modifiers = 0)
{
    ZkInputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = ZBTN_LEFT;
    e.modifiers = modifiers;
    return e;
}

// A view showing its 720 x 576 canvas at scale 1 in a window of the same size.
struct ViewFixture : ::testing::Test {
    // a keeps the rectangle 0, 0, 100, 80 that Create gives with -1, -1, and b is moved to 200, 0,
    // 300, 80, so 50, 40 hits a, 250, 40 hits b and 600, 500 hits nothing.
    void SetUp() override
    {
        view.Create(nullptr, nullptr, "test", 720, 576, {0, 0, 720, 576});
        a.Create(&view, "a", -1, -1);
        b.Create(&view, "b", -1, -1);
        b.Move(200, 0);
        view.AddUC(&a, 0);
        view.AddUC(&b, 0);
    }
    int Send(const ZkInputEvent& e) { return view.MsgProc(e, nullptr); }
    RecordingView view;
    TestBox a, b;
};

}  // namespace

TEST_F(ViewFixture, DisplayListKeepsOrderAndRefusesDuplicates)
{
    // a is already listed, so the count stays 2; the second argument picks the display list (0) or
    // the selection (1).
    view.AddUC(&a, 0);
    ASSERT_EQ(view.GetUCCount(0), 2);
    EXPECT_EQ(view.GetUCAt(0, 0), &a);
    EXPECT_EQ(view.GetUCAt(1, 0), &b);
    EXPECT_EQ(view.GetUCAt(2, 0), nullptr);
    EXPECT_EQ(view.GetUCAt(-1, 0), nullptr);
    EXPECT_EQ(view.GetUCAt(0, 1), nullptr) << "nothing selected yet";

    // Setting the object's own state is enough for the view's selection to see it.
    b.SetSelectState(ZSS_SINGLE);
    EXPECT_EQ(view.GetUCCount(1), 1);
    EXPECT_EQ(view.GetUCAt(0, 1), &b);

    int seen = 0;
    // Only the first removal finds a and calls its callback.
    view.RemoveUC(&a, [&](CUCObj* o) { seen += o == &a; });
    view.RemoveUC(&a, [&](CUCObj*) { ++seen; });
    EXPECT_EQ(seen, 1) << "removing an object that is not on the list calls nothing";
    EXPECT_EQ(view.GetUCCount(0), 1);
    EXPECT_TRUE(a.IsCreated()) << "taken off, not destroyed";
    view.RemoveAll(nullptr);
    EXPECT_EQ(view.GetUCCount(0), 0);
}

TEST_F(ViewFixture, AnObjectDeletedWhileListedLeavesTheList)
{
    auto* c = new TestBox;
    c->Create(&view, "c", -1, -1);
    // Adding with 1 also puts c in the selection, as GetUCAt(0, 1) shows.
    view.AddUC(c, 1);
    EXPECT_EQ(view.GetUCAt(0, 1), c);
    // Deleting a listed object takes it off both lists: three listed become two and the selection
    // empties.
    delete c;
    EXPECT_EQ(view.GetUCCount(0), 2);
    EXPECT_EQ(view.GetUCAt(0, 1), nullptr);
}

TEST_F(ViewFixture, ClicksSelectAndControlAddsToTheSelection)
{
    Send(Mouse(ZkInputType::MousePress, 50, 40));
    Send(Mouse(ZkInputType::MouseRelease, 50, 40));
    EXPECT_EQ(a.GetSelectState(), ZSS_SINGLE);
    // Control adds b to the selection on the press itself, before the release.
    Send(Mouse(ZkInputType::MousePress, 250, 40, ZMOD_CONTROL));
    EXPECT_EQ(view.GetUCCount(1), 2);
    EXPECT_EQ(view.GetUCAt(0, 1), &a) << "the first selected object is the first in display order";
    Send(Mouse(ZkInputType::MouseRelease, 250, 40));
    Send(Mouse(ZkInputType::MousePress, 600, 500));
    EXPECT_EQ(view.GetUCCount(1), 0) << "a click on empty canvas deselects";
    EXPECT_TRUE(view.events.back().code == ZOE_SELECTION);
}

TEST_F(ViewFixture, DraggingRaisesMovedOrChangedAndDoubleClickAsksForOptions)
{
    // Dragging by 10, 5 moves a from 0, 0, 100, 80 to 10, 5, 110, 85 and raises ZOE_MOVED for it.
    Send(Mouse(ZkInputType::MousePress, 50, 40));
    Send(Mouse(ZkInputType::MouseMove, 60, 45));
    Send(Mouse(ZkInputType::MouseRelease, 60, 45));
    EXPECT_EQ(a.GetCurRect(), (__zk_rect{10, 5, 110, 85}));
    ASSERT_FALSE(view.events.empty());
    EXPECT_EQ(view.events.back().code, ZOE_MOVED);
    EXPECT_EQ(view.events.back().object, &a);

    // the bottom-right handle of the selected object reshapes it
    Send(Mouse(ZkInputType::MousePress, 110, 85));
    Send(Mouse(ZkInputType::MouseMove, 130, 95));
    Send(Mouse(ZkInputType::MouseRelease, 130, 95));
    EXPECT_EQ(a.GetCurRect(), (__zk_rect{10, 5, 130, 95}));
    EXPECT_EQ(view.events.back().code, ZOE_CHANGED);

    const std::size_t before = view.events.size();
    Send(Mouse(ZkInputType::MousePress, 50, 40));
    Send(Mouse(ZkInputType::MouseRelease, 50, 40));
    EXPECT_EQ(view.events.size(), before + 1) << "a click without a move raises only the selection event";
    Send(Mouse(ZkInputType::MouseDoubleClick, 250, 40));
    EXPECT_EQ(view.events.back().code, ZOE_OPTIONS);
    EXPECT_EQ(view.events.back().object, &b);
}

TEST_F(ViewFixture, DraggingOneOfSeveralSelectedObjectsMovesThemAll)
{
    view.SelectAll(1);
    // Locked after being selected: the drag below moves a by 5 and leaves b at 200.
    b.SetStyle(ZOS_LOCKED);
    Send(Mouse(ZkInputType::MousePress, 50, 40));
    Send(Mouse(ZkInputType::MouseMove, 55, 40));
    Send(Mouse(ZkInputType::MouseRelease, 55, 40));
    EXPECT_EQ(a.GetCurRect().left, 5);
    EXPECT_EQ(b.GetCurRect().left, 200) << "a locked object stays";
    a.SetStyle(0), b.SetStyle(0);
    view.events.clear();
    // Dragging b, one of two selected, moves both by 10 and raises one ZOE_MOVED per object.
    Send(Mouse(ZkInputType::MousePress, 250, 40));
    Send(Mouse(ZkInputType::MouseMove, 250, 50));
    Send(Mouse(ZkInputType::MouseRelease, 250, 50));
    EXPECT_EQ(a.GetCurRect().top, 10);
    EXPECT_EQ(b.GetCurRect().top, 10);
    int moved = 0;
    for (const auto& e : view.events)
        moved += e.code == ZOE_MOVED;
    EXPECT_EQ(moved, 2);
}

TEST_F(ViewFixture, LeftPressAndReleaseReachEventProcFirstWithTheCanvasPoint)
{
    // At scale 2, window 20, 10 is canvas 10, 5, which reaches EventProc as code 65 with x in the
    // low 16 bits of lParam and y above them; the release is code 66.
    view.SetViewScale(2.0, 2.0);  // window pixels are half canvas pixels
    Send(Mouse(ZkInputType::MousePress, 20, 10));
    Send(Mouse(ZkInputType::MouseRelease, 20, 10));
    ASSERT_EQ(view.buttons.size(), 2u);
    EXPECT_EQ(view.buttons[0], std::make_pair(65, std::intptr_t{10 | (5 << 16)}));
    EXPECT_EQ(view.buttons[1].first, 66);
    EXPECT_EQ(view.GetUCCount(1), 1) << "a zero answer lets the canvas select";

    view.SelectAll(0);
    view.buttonAnswer = 1;
    // The answer 1 comes back from MsgProc, and the press selects nothing.
    EXPECT_EQ(Send(Mouse(ZkInputType::MousePress, 20, 10)), 1);
    EXPECT_EQ(view.GetUCCount(1), 0) << "a non-zero answer ends the canvas's own handling";
}

TEST_F(ViewFixture, EditLockBlocksSelectionAndEditing)
{
    // While locked, presses, drags and double-clicks neither select, move nor raise events, and
    // SelectAll(1) selects nothing; SelectAll(0) still works.
    view.SetEditionState(1);
    EXPECT_TRUE(view.IsEditionLocked());
    Send(Mouse(ZkInputType::MousePress, 50, 40));
    Send(Mouse(ZkInputType::MouseMove, 80, 80));
    EXPECT_EQ(view.GetUCCount(1), 0);
    EXPECT_EQ(a.GetCurRect(), (__zk_rect{0, 0, 100, 80}));
    Send(Mouse(ZkInputType::MouseDoubleClick, 50, 40));
    EXPECT_TRUE(view.events.empty());
    view.SelectAll(1);
    EXPECT_EQ(view.GetUCCount(1), 0);
    view.SetEditionState(0);
    view.SelectAll(1);
    EXPECT_EQ(view.GetUCCount(1), 2);
    view.SetEditionState(1);
    view.SelectAll(0);
    EXPECT_EQ(view.GetUCCount(1), 0) << "deselecting stays allowed while locked";
}

TEST(WindowDelegate, FeedFrameCopiesAndAdoptsTheFormat)
{
    CWindowDelegate view;
    view.Create(nullptr, nullptr, "t", 720, 576, {0, 0, 400, 300});
    EXPECT_FALSE(view.IsFrameFeeded());
    EXPECT_FALSE(view.FeedFrame(nullptr, 0));
    ZkImage frame = zkCreateImage(RIT_GRAY, 1280, 1024);
    zkiGetData(frame)[0] = 9;
    ASSERT_TRUE(view.FeedFrame(frame, 0));
    zkiGetData(frame)[0] = 10;
    EXPECT_EQ(zkiGetData(view.GetCurFrame())[0], 9) << "the view keeps its own copy";
    EXPECT_EQ(view.GetCanvasWidth(), 1280);
    EXPECT_EQ(view.GetCanvasFormat(), RIT_GRAY);
    int w = 0, h = 0;
    view.GetScrollBarRange(&w, &h);
    // The 1280-wide frame becomes the canvas, so the range is 1280 - 400 = 880 and a scroll of
    // 5000 clamps to 880.
    EXPECT_EQ(w, 1280 - 400) << "the layout follows the new canvas size";
    view.SetScrollBarPos(5000, 0);
    EXPECT_EQ(view.GetScrollBarPos(0), 880);
    // Fill fits the canvas to the window, leaving nothing to scroll.
    view.SetViewMode(ZVM_FILL, 0);
    view.GetScrollBarRange(&w, &h);
    EXPECT_EQ(w + h, 0);
    view.ClearCanvas(0);
    EXPECT_FALSE(view.IsFrameFeeded());
    EXPECT_EQ(view.GetImageWidth(), 0);
    zkDestroyImage(frame);
}

TEST(WindowDelegate, FrameLockKeepsTheFrameWholeWhileAnotherThreadFeeds)
{
    CWindowDelegate view;
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        ZkImage frame = zkCreateImage(RIT_GRAY, 64, 64);
        // Each feed fills the whole 64 x 64 frame with one value, so a frame whose first and last
        // bytes differ was read mid-copy.
        for (int i = 0; !stop && i < 200000; ++i) {
            std::memset(zkiGetData(frame), i & 0xFF, zkiGetSize(frame));
            view.FeedFrame(frame, 0);
        }
        zkDestroyImage(frame);
    });
    int torn = 0;
    for (int round = 0; round < 2000; ++round) {
        // Between LockFrame and UnlockFrame the reader checks one frame; the loop counts frames
        // whose ends differ.
        view.LockFrame(0);
        if (ZkImage f = view.GetCurFrame(); f && view.IsFrameFeeded())
            torn += zkiGetData(f)[0] != zkiGetData(f)[zkiGetSize(f) - 1];
        view.UnlockFrame(1);
    }
    stop = true;
    feeder.join();
    EXPECT_EQ(torn, 0);
}

TEST(WindowDelegate, WindowPrintShowsFrameAndObjects)
{
    CWindowDelegate view;
    ZkImage frame = zkCreateImage(RIT_RGB, 40, 30);
    std::memset(zkiGetData(frame), 50, zkiGetSize(frame));
    view.FeedFrame(frame, 0);
    TestBox box;
    box.Create(&view, "box", 10, 10);
    box.SetBorderColor(zkRgba(255, 0, 0));
    view.AddUC(&box, 0);
    ZkImage print = view.GetWindowPrint();
    ASSERT_NE(print, nullptr);
    // Three bytes per pixel: this is pixel 30, 20, away from the box.
    const std::uint8_t* centre = zkiGetData(print) + 20 * zkiGetWidthStep(print) + 30 * 3;
    EXPECT_EQ(centre[0], 50) << "the frame shows where no object is";
    const std::uint8_t* edge = zkiGetData(print) + 5 * zkiGetWidthStep(print) + 10 * 3;
    // The test reads the border's red from the third byte of pixel 10, 5.
    EXPECT_GT(edge[2], 150) << "the red border is drawn (alpha 0 is opaque)";
    zkDestroyImage(print);
    zkDestroyImage(frame);
}

TEST(WindowDelegate, ADelegateThatGoesFirstUnbindsItsObjects)
{
    TestBox listed, bound;
    {
        CCameraView view;
        listed.Create(&view, "a", -1, -1);
        bound.Create(&view, "b", -1, -1);
        view.AddUC(&listed, 0);
        // The clone is declared after view, so it is destroyed first, while the view still exists.
        std::unique_ptr<CUCObj> clone(listed.Clone(&view));
        EXPECT_EQ(clone->GetDelegate(), &view);
    }
    // Destroying the view cleared the delegate of both the listed and the merely bound object.
    EXPECT_EQ(listed.GetDelegate(), nullptr);
    EXPECT_EQ(bound.GetDelegate(), nullptr);
    bound.Move(1, 1);  // and the objects stay usable
}
