// Position compensation of a sight: resolving marks, moving tools or the image, and clearing again.
#include "CCircleDetect.h"
#include "CLineDetect.h"
#include "CPatternLocater.h"
#include "CSightView.h"
#include "LogLine.h"
#include "SightTestSupport.h"
#include "ToolScenes.h"
#include "ZkPainter.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <thread>

namespace {

/// Records the texts of posted log lines.
class LogRecorder : public QObject {
public:
    // Any CAppMessageEvent is reported as handled, even one whose payload is not a LogLine, so it
    // never reaches QObject::event; only a LogLine payload adds its text, and every other event
    // goes to the base handler.
    bool event(QEvent* e) override
    {
        if (auto* m = dynamic_cast<CAppMessageEvent*>(e)) {
            if (auto* line = dynamic_cast<LogLine*>(m->Payload()))
                texts.push_back(line->text);
            return true;
        }
        return QObject::event(e);
    }
    // Queued events for this object are delivered first, so lines the view posted rather than sent
    // are in the list; without the flush a check made right after a logging call would see
    // nothing.
    QStringList Texts()
    {
        QCoreApplication::sendPostedEvents(this);
        return texts;
    }
    // Tests clear this list directly between cases, because Texts() only ever appends to it.
    QStringList texts;
};

const cv::Point2d kPivot = kPartPivot;

cv::Mat PartScene() { return PartAndHoleScene(); }

// Flattens the outline into x0, y0, x1, y1, ..., so two snapshots compare bit for bit with == and
// the loops below can step through coordinate pairs two at a time.
std::vector<double> OutlineValues(const CAreaCal& area)
{
    std::vector<double> v;
    for (const __zk_point_f64_& p : area.Outline())
        v.insert(v.end(), {p.x, p.y});
    return v;
}

class CompensationTest : public testing::Test {
protected:
    CompensationTest() : taught(PartScene())
    {
        // The view reports refusals to the recorder, so tests can check them by their exact text.
        view.SetNotifyWnd(&log);
        view.SetViewType(-5, 0);
        locator = dynamic_cast<CPatternLocater*>(view.CreateTool(616, false));
        locator->SetClientRect(72, 72, 256, 256);
        // The locator learns its pattern from the taught scene, and its own find on that same
        // image becomes the reference below.
        locator->Learn(taught.image, nullptr);
        line = dynamic_cast<CLineDetect*>(view.CreateTool(1386, false));
        line->SetClientRect(380, 100, 120, 40);
        circle = dynamic_cast<CCircleDetect*>(view.CreateTool(1387, false));
        circle->SetClientRect(400, 270, 120, 120);
        // The edge tool is kept only as a CCaliber, because the tests need no more than its
        // current rectangle.
        edge = view.CreateTool(1382, false);
        // Every test starts from mode 2 with rotation on, mark1 "ploc1", and a tool list that also
        // names the mark itself.
        CCompensate2dParams& c = view.GetCompensation();
        c.mode = 2;
        c.rotation = 1;
        c.mark1Name = "ploc1";
        c.toolNames = {"lind1", "cird1", "edst1", "ploc1"};
        // Shot then Inspect on the unmoved image gives the mark's taught position, which later dx
        // and dy are measured from; referenceLearned flags that position as usable.
        locator->Shot(taught.image);
        locator->Inspect(nullptr);
        c.referenceX = locator->GetCenter(1).x;
        c.referenceY = locator->GetCenter(1).y;
        c.referenceLearned = 1;
    }

    // log is declared before view, so it is built first and destroyed last, and the view's notify
    // pointer never outlives it.
    LogRecorder log;
    CSightView view;
    OwnedImage taught;
    CPatternLocater* locator = nullptr;
    CLineDetect* line = nullptr;
    CCircleDetect* circle = nullptr;
    CCaliber* edge = nullptr;
};

}  // namespace

// Even for an image turned by 5 degrees and shifted by (10, 10), mode 0 reports success at both
// steps, yet the outline stays the same and no line is logged.
TEST_F(CompensationTest, ModeZeroChangesNothing)
{
    view.GetCompensation().mode = 0;
    const auto before = OutlineValues(*line);
    EXPECT_TRUE(view.PrepareCompensation());
    OwnedImage moved(MovePart(PartScene(), kPivot, 5, 10, 10));
    EXPECT_TRUE(view.ApplyCompensation(moved.image));
    EXPECT_EQ(OutlineValues(*line), before);
    EXPECT_TRUE(log.Texts().isEmpty());
}

TEST_F(CompensationTest, RefusalsNameTheMissingMarkOrTool)
{
    CCompensate2dParams& c = view.GetCompensation();
    struct Case {
        int mode, rotation;
        QString mark1, mark2;
        QStringList tools;
        const char* text;
    };
    // Rows: an unknown name, a line finder as mark1, a circle tool as mark2 with rotation on, the
    // same tool as both marks, the edge tool as mark1 in mode 2, and a listed name that does not
    // exist, whose text quotes that name.
    const Case cases[] = {
        {1, 0, "nothing", "", {}, "没有合适的算子作为mark1"},
        {1, 0, "lind1", "", {}, "没有合适的算子作为mark1"},  // a line finder cannot locate
        {1, 1, "ploc1", "cird1", {}, "没有合适的算子作为mark2"},
        {1, 1, "ploc1", "ploc1", {}, "旋转补偿时，mark1和mark2不能为同一个算子。"},
        {2, 0, "edst1", "", {}, "没有合适的算子作为mark1"},
        {2, 0, "ploc1", "", {"lind1", "gone"}, "找不到名称为\"gone\"的算子"},
    };
    // Each invalid setup must fail with exactly one logged line and must leave nothing half
    // resolved: mark1 null and toolsToMove empty.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // The recorder is shared by all cases, so it is emptied first; otherwise the exact-list
        // comparison would include lines from earlier cases.
        log.texts.clear();
        // All five fields are set every time, so no case inherits a mark2 or a tool list from the
        // case before it.
        c.mode = k.mode, c.rotation = k.rotation, c.mark1Name = k.mark1, c.mark2Name = k.mark2, c.toolNames = k.tools;
        EXPECT_FALSE(view.PrepareCompensation());
        EXPECT_EQ(log.Texts(), QStringList{QString::fromUtf8(k.text)});
        EXPECT_EQ(c.mark1, nullptr);
        EXPECT_TRUE(c.toolsToMove.empty());
    }
}

TEST_F(CompensationTest, MovedAndTurnedPartMovesTheListedToolsByExactlyThat)
{
    ASSERT_TRUE(view.PrepareCompensation());
    const CCompensate2dParams& c = view.GetCompensation();
    // Four names are listed, but the mark is left out, which leaves the line, circle and edge
    // tools.
    EXPECT_EQ(c.toolsToMove.size(), 3u) << "the mark itself is not moved";
    const auto lineBefore = OutlineValues(*line), circleBefore = OutlineValues(*circle);
    const double circleGeometry[] = {circle->GetGeometryAt(0), circle->GetGeometryAt(1), circle->GetGeometryAt(2),
                                     circle->GetGeometryAt(3)};
    const __zk_rect edgeBefore = edge->GetCurRect();
    const double angle = 7.0, dx = 15.5, dy = -9.25;
    OwnedImage moved(MovePart(PartScene(), kPivot, angle, dx, dy));
    ASSERT_TRUE(view.ApplyCompensation(moved.image));
    // Where the mark should now be found: the reference carried through the same turn about kPivot
    // and the same shift the scene got.
    const cv::Point2d found = MovedPoint({c.referenceX, c.referenceY}, kPivot, angle, dx, dy);
    EXPECT_NEAR(c.dx, found.x - c.referenceX, 0.2);
    EXPECT_NEAR(c.dy, found.y - c.referenceY, 0.2);
    EXPECT_NEAR(c.dAngle, angle, 0.3);
    EXPECT_NEAR(c.centreX, found.x, 0.2);
    // every listed area tool: shifted by (dx, dy), then turned by the d-angle about the found point
    const double a = c.dAngle * CV_PI / 180.0;
    // The test's model of the move: add (dx, dy), then rotate by dAngle about (centreX, centreY);
    // with dAngle 0 it is just p + (dx, dy). The 1e-6 tolerance means the tools must use exactly
    // the values stored in c.
    const auto expected = [&](double px, double py) {
        const double x = px + c.dx - c.centreX, y = py + c.dy - c.centreY;
        return cv::Point2d(c.centreX + x * std::cos(a) - y * std::sin(a), c.centreY + x * std::sin(a) + y * std::cos(a));
    };
    const auto lineAfter = OutlineValues(*line);
    ASSERT_EQ(lineAfter.size(), lineBefore.size());
    for (std::size_t i = 0; i + 1 < lineBefore.size(); i += 2) {
        const cv::Point2d want = expected(lineBefore[i], lineBefore[i + 1]);
        EXPECT_NEAR(lineAfter[i], want.x, 1e-6);
        EXPECT_NEAR(lineAfter[i + 1], want.y, 1e-6);
    }
    // The circle's first two geometry values move like a point; the fourth is compared exactly, so
    // a move must leave it unchanged.
    const cv::Point2d centre = expected(circleGeometry[0], circleGeometry[1]);
    EXPECT_NEAR(circle->GetGeometryAt(0), centre.x, 1e-6);
    EXPECT_NEAR(circle->GetGeometryAt(1), centre.y, 1e-6);
    EXPECT_EQ(circle->GetGeometryAt(3), circleGeometry[3]);
    EXPECT_EQ(edge->GetCurRect(), edgeBefore) << "the edge distance is never moved";
    // The line stays aligned while compensation is applied, and clearing must drop that state.
    EXPECT_TRUE(line->IsAligned());

    // Clearing must restore both outlines exactly (compared with ==) and forget mark1 and the tool
    // list; the blob test then prepares again before its next apply.
    view.ClearCompensation();
    EXPECT_EQ(OutlineValues(*line), lineBefore) << "bit for bit";
    EXPECT_EQ(OutlineValues(*circle), circleBefore);
    EXPECT_FALSE(line->IsAligned());
    EXPECT_EQ(c.mark1, nullptr) << "the resolved tools are forgotten";
    EXPECT_TRUE(c.toolsToMove.empty());
}

// With alignImage set, apply changes the image instead of the tools: the outlines stay where they
// were, centreX equals referenceX exactly, and the mark found again in that buffer sits on its
// reference.
TEST_F(CompensationTest, AlignedImagePutsTheMarkBackOnItsReference)
{
    CCompensate2dParams& c = view.GetCompensation();
    c.alignImage = 1;
    ASSERT_TRUE(view.PrepareCompensation());
    const auto before = OutlineValues(*line);
    OwnedImage moved(MovePart(PartScene(), kPivot, -6.0, -12.25, 8.5));
    ASSERT_TRUE(view.ApplyCompensation(moved.image));
    EXPECT_EQ(OutlineValues(*line), before) << "with align-image the tools stay";
    EXPECT_EQ(c.centreX, c.referenceX);
    // moved.image is the very buffer ApplyCompensation was given, so this shot reads the image
    // after alignment.
    locator->Shot(moved.image);  // now the aligned image
    ASSERT_EQ(locator->Inspect(nullptr), 1);
    EXPECT_NEAR(locator->GetCenter(1).x, c.referenceX, 0.3);
    EXPECT_NEAR(locator->GetCenter(1).y, c.referenceY, 0.3);
    // Starting at 9 means that if the call left turn untouched, the check would fail; only the
    // fourth output is asked for.
    float turn = 9.0f;
    locator->GetPatternFreedom(nullptr, nullptr, nullptr, &turn);
    EXPECT_NEAR(turn, 0.0, 0.6) << "two finds of 0.3 degrees each; a wrong sign would leave 12";
}

// Mode 1 without rotation uses mark1 alone: it finds the shift of (6, 4), leaves dAngle untouched,
// and moves each outline point by exactly (dx, dy).
TEST_F(CompensationTest, TwoMarksWithoutRotationUseMarkOneOnly)
{
    CCompensate2dParams& c = view.GetCompensation();
    c.mode = 1;
    c.rotation = 0;
    // A leftover nonzero angle makes the test catch an apply that turns the tools by whatever
    // dAngle happens to hold.
    c.dAngle = 3.5;  // from an earlier cycle
    ASSERT_TRUE(view.PrepareCompensation());
    const auto before = OutlineValues(*line);
    OwnedImage moved(MovePart(PartScene(), kPivot, 0.0, 6.0, 4.0));
    ASSERT_TRUE(view.ApplyCompensation(moved.image));
    EXPECT_NEAR(c.dx, 6.0, 0.2);
    EXPECT_NEAR(c.dy, 4.0, 0.2);
    EXPECT_EQ(c.dAngle, 3.5) << "the d-angle keeps its value";
    const auto after = OutlineValues(*line);
    for (std::size_t i = 0; i < before.size(); i += 2) {
        EXPECT_DOUBLE_EQ(after[i], before[i] + c.dx) << "offset, never turned";
        EXPECT_DOUBLE_EQ(after[i + 1], before[i + 1] + c.dy);
    }
}

// After an apply on a frame shifted by +10, the first InspectFrame keeps the mark's readings from
// the apply. A second InspectFrame, with no apply in between, inspects the mark on the -10 frame,
// so its centre moves by 20.
TEST_F(CompensationTest, InspectFrameSkipsOnlyTheMarksThisCycleInspected)
{
    ASSERT_TRUE(view.PrepareCompensation());
    OwnedImage first(MovePart(PartScene(), kPivot, 0.0, 10.0, 0.0));
    OwnedImage second(MovePart(PartScene(), kPivot, 0.0, -10.0, 0.0));
    ASSERT_TRUE(view.ApplyCompensation(first.image));
    const double fromApply = locator->GetCenter(1).x;
    view.InspectFrame(second.image);
    EXPECT_EQ(locator->GetCenter(1).x, fromApply) << "the mark keeps its compensation readings";
    view.InspectFrame(second.image);
    EXPECT_NEAR(locator->GetCenter(1).x, fromApply - 20.0, 0.3) << "without compensation the mark inspects";
}

// Deleting an element must also remove it from the compensation record. Removing the circle leaves
// 2 of the 3 movable tools, removing the mark clears mark1, and apply then fails without moving
// the line.
TEST_F(CompensationTest, RemovedToolsLeaveTheRecordAndAnUnlearnedReferenceMovesNothing)
{
    ASSERT_TRUE(view.PrepareCompensation());
    view.DeleteElement(circle);
    EXPECT_EQ(view.GetCompensation().toolsToMove.size(), 2u);
    view.DeleteElement(locator);
    EXPECT_EQ(view.GetCompensation().mark1, nullptr);
    OwnedImage moved(MovePart(PartScene(), kPivot, 0.0, 6.0, 4.0));
    const auto before = OutlineValues(*line);
    EXPECT_FALSE(view.ApplyCompensation(moved.image));
    EXPECT_EQ(OutlineValues(*line), before);
}

TEST_F(CompensationTest, WorkerCompensatesWhileTheCanvasPaints)
{
    // Every drawing call does nothing and the pixel size is 1, so Show runs its geometry code
    // without a real surface.
    class NullPainter final : public ZkPainter {
    public:
        void SetPen(__zk_rgba_, int, int) override {}
        void SetBrush(__zk_rgba_, bool) override {}
        void DrawLine(double, double, double, double) override {}
        void DrawPolyline(const std::vector<__zk_point_f64_>&, bool) override {}
        void DrawRect(double, double, double, double) override {}
        void DrawEllipse(double, double, double, double, double) override {}
        void DrawArc(double, double, double, double, double, bool) override {}
        void DrawText(double, double, const std::string&, __zk_rgba_, int, int) override {}
        void DrawImage(ZkImage, const __zk_rect&) override {}
        void DrawHandle(double, double, __zk_rgba_) override {}
        double PixelSize() const override { return 1.0; }
    };
    ASSERT_TRUE(view.PrepareCompensation());
    // The display list is built before the worker starts, and the paint loop below only reads it.
    view.RebuildDisplayList(false);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int cycle = 0; cycle < 6; ++cycle) {
            // Cycle n turns by n degrees and shifts by (n, -n); for example, cycle 3 gives 3
            // degrees and (3, -3). Return values are ignored, because only running at the same
            // time as the painting is under test.
            OwnedImage moved(MovePart(PartScene(), kPivot, cycle, cycle, -cycle));
            view.ApplyCompensation(moved.image);
            view.InspectFrame(moved.image);
        }
        done = true;
    });
    NullPainter painter;
    // done is atomic, so this loop sees the worker finish without a lock; join then waits for the
    // thread to end.
    while (!done) {  // what the canvas widget does on each repaint
        // The UI lock is held for a whole pass over the elements, as a repaint would hold it,
        // while the worker moves the same tools.
        view.LockUI();
        for (int i = 0; i < view.GetUCCount(0); ++i)
            view.GetUCAt(i, 0)->Show(&painter, 0);
        view.UnlockUI();
    }
    worker.join();
    view.ClearCompensation();
    EXPECT_FALSE(line->IsAligned());
}

// The one-tool mode takes its mark from a grey or colour blob tool (the hole's centre) or from the
// pixel-pattern finder (the part) as well as from the locator: each finds the shift, and the listed
// line tool moves by exactly what its mark found.
TEST_F(CompensationTest, BlobAndPatternFinderMarksFindTheShiftTheLineToolMovesBy)
{
    cv::Mat scene = PartScene();
    cv::circle(scene, cv::Point(kPartHole), 40, cv::Scalar(40, 40, 220), cv::FILLED, cv::LINE_AA);  // a red hole
    // A separate copy of the scene with the hole, so the taught image does not share a buffer with
    // the scene that is moved later.
    const OwnedImage colourTaught(scene.clone());
    struct Case {
        int kind;
        int x, y, w, h;
    };
    const double dx = 12.5, dy = -7.25;
    // Two blob kinds are placed over the hole and the pattern finder over the part; each case has
    // its own fresh view, so names and compensation state do not carry over.
    for (const Case k : {Case{358, 390, 260, 140, 140}, Case{359, 390, 260, 140, 140}, Case{615, 72, 72, 256, 256}}) {
        SCOPED_TRACE(k.kind);
        CSightView sight;
        sight.SetViewType(-5, 0);
        CCaliber* mark = sight.CreateTool(k.kind, false);
        ASSERT_NE(mark, nullptr);
        mark->SetClientRect(k.x, k.y, k.w, k.h);
        // Parameters are found by key, so one loop serves every kind; a kind without these keys
        // keeps its defaults.
        for (int i = 0; i < mark->GetParamCount(); ++i) {
            ZkParamInfo info;
            if (mark->GetParamInfo(i, &info) && info.key == "polarity")
                mark->SetParamValue(i, 1, "");  // the hole is lighter than its ground: grey 94 on 70
            if (mark->GetParamInfo(i, &info) && info.key == "threshold")
                mark->SetParamValue(i, 82, "");
        }
        mark->Learn(colourTaught.image, nullptr);
        CCaliber* moving = sight.CreateTool(1386, false);
        moving->SetClientRect(380, 100, 120, 40);
        CCompensate2dParams& c = sight.GetCompensation();
        c.mode = 2;
        c.rotation = 0;
        c.mark1Name = QString::fromStdString(mark->GetName());
        c.toolNames = {QString::fromStdString(moving->GetName())};
        c.referenceLearned = 1;
        // the taught frame against a reference at the origin gives the mark's own place
        ASSERT_TRUE(sight.PrepareCompensation());
        ASSERT_TRUE(sight.ApplyCompensation(colourTaught.image));
        // The reference is still at the origin, so the dx and dy just found equal the mark's own
        // taught position, which becomes the reference.
        const double referenceX = c.dx, referenceY = c.dy;
        // Cleared before the real run, so the second Prepare starts from the restored outline with
        // no tools resolved.
        sight.ClearCompensation();
        c.referenceX = referenceX;
        c.referenceY = referenceY;
        const std::vector<double> before = OutlineValues(*dynamic_cast<CAreaCal*>(moving));

        ASSERT_TRUE(sight.PrepareCompensation());
        OwnedImage moved(MovePart(scene, kPivot, 0.0, dx, dy));
        ASSERT_TRUE(sight.ApplyCompensation(moved.image));
        // The found shift must match the applied shift of (12.5, -7.25) within half a pixel.
        EXPECT_NEAR(c.dx, dx, 0.5);
        EXPECT_NEAR(c.dy, dy, 0.5);
        const std::vector<double> after = OutlineValues(*dynamic_cast<CAreaCal*>(moving));
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i + 1 < before.size(); i += 2) {
            EXPECT_NEAR(after[i], before[i] + c.dx, 1e-6);
            EXPECT_NEAR(after[i + 1], before[i + 1] + c.dy, 1e-6);
        }
        sight.ClearCompensation();
        // Clearing again must give back the outline from before the move, compared exactly.
        EXPECT_EQ(OutlineValues(*dynamic_cast<CAreaCal*>(moving)), before);
    }
}
