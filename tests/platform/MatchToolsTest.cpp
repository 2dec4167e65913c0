// The correlation tools (614-617, 620) and the edge matchers (618, 621, 622) over drawn parts.
#include "CDualDetectKt.h"
#include "CEdgeFitKt.h"
#include "CLocaterE1Kt.h"
#include "CMultiDetectKt.h"
#include "CPatternFinderKt.h"
#include "CPatternLocaterKt.h"
#include "CShapeMatchKt.h"
#include "CTraceMatchKt.h"
#include "CorrelationMatcher.h"
#include "ToolScenes.h"

#include <gtest/gtest.h>

namespace {

const cv::Point2d kPivot(200, 200);

cv::Mat PartScene()
{
    cv::Mat scene(400, 400, CV_8UC1, cv::Scalar::all(70));
    DrawTexturedPart(scene, kPivot);
    return scene;
}

// A tool whose search area is (72, 72) to (328, 328) and whose frame is the 128-pixel square in its middle.
template <class Tool>
std::unique_ptr<Tool> Placed()
{
    auto tool = std::make_unique<Tool>();
    tool->Create(nullptr, "t", -1, -1);
    tool->SetClientRect(72, 72, 256, 256);
    return tool;
}

cv::Point2d FrameCentre(const CUCObj& tool)
{
    const __zk_rect r = tool.GetClientRect();
    return {(r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0};
}

}  // namespace

TEST(CorrelationTools, LocateTurnedAndShiftedPartsToSubPixel)
{
    const cv::Mat scene = PartScene();
    struct Case {
        int kind;
        double angle, dx, dy;
    };
    const Case cases[] = {{616, 0, 0, 0},      {616, 5.2, 12.3, -7.6}, {616, -9.7, -20.45, 15.2}, {616, 14.0, 3.7, 2.2},
                          {620, 90.0, 4.4, -3.3}, {620, -135.4, -10.6, 8.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.angle << " deg, " << c.dx << ", " << c.dy);
        std::unique_ptr<CPatternLocater> tool;
        if (c.kind == 616)
            tool = Placed<CPatternLocaterKt>();
        else
            tool = Placed<CLocaterE1Kt>();
        const auto before = ReadingList(tool->GetResult());
        OwnedImage taught(scene);
        ASSERT_EQ(tool->Learn(taught.image, nullptr), 1);
        OwnedImage moved(MovePart(scene, kPivot, c.angle, c.dx, c.dy));
        int error = 0;
        ASSERT_EQ(ShotAndInspect(*tool, moved.image, &error), 1) << error;
        const cv::Point2d want = MovedPoint(FrameCentre(*tool), kPivot, c.angle, c.dx, c.dy);
        EXPECT_NEAR(Num(*tool, "center", 0), want.x, 0.2);
        EXPECT_NEAR(Num(*tool, "center", 1), want.y, 0.2);
        EXPECT_NEAR(Num(*tool, "rotation"), c.angle, 0.3);
        EXPECT_GT(Num(*tool, "score"), 0.9);
        const __zk_point_f_ centre = tool->GetCenter(1);
        EXPECT_NEAR(centre.x, want.x, 0.2);
        float angle = 99.0f;
        tool->GetPatternFreedom(nullptr, nullptr, nullptr, &angle);
        EXPECT_NEAR(angle, c.angle, 0.3);
        EXPECT_EQ(ReadingList(tool->GetResult()), before);
    }
}

TEST(CorrelationTools, LocatorKeepsToItsAngleRangeAndFailsHonestly)
{
    const cv::Mat scene = PartScene();
    auto tool = Placed<CPatternLocaterKt>();
    OwnedImage taught(scene);
    int error = 0;
    EXPECT_EQ(ShotAndInspect(*tool, taught.image, &error), 0);
    EXPECT_EQ(error, -3) << "not learned";
    tool->Shot(taught.image);
    ASSERT_EQ(tool->Learn(nullptr, nullptr), 1) << "learns from the last shot where it stands";
    OwnedImage turned(MovePart(scene, kPivot, 40.0, 0, 0));
    EXPECT_EQ(ShotAndInspect(*tool, turned.image, &error), 0) << "40 degrees lies outside +-15";
    EXPECT_EQ(error, 0);
    EXPECT_EQ(tool->GetResult()->Number("score"), 0.0);
    OwnedImage blank(cv::Mat(400, 400, CV_8UC1, cv::Scalar::all(70)));
    EXPECT_EQ(ShotAndInspect(*tool, blank.image, &error), 0);
    tool->Move(500, 0);
    EXPECT_EQ(ShotAndInspect(*tool, taught.image, &error), 0);
    EXPECT_EQ(error, -2) << "a search area wholly off the image";
}

TEST(CorrelationTools, FinderReportsEveryCopyRelativeToItsRectangle)
{
    cv::Mat scene(400, 600, CV_8UC1, cv::Scalar::all(70));
    DrawTexturedPart(scene, {150, 200});
    DrawTexturedPart(scene, {430, 180});
    auto tool = std::make_unique<CPatternFinderKt>();
    tool->Create(nullptr, "f", -1, -1);
    tool->SetClientRect(22, 72, 256, 256);  // frame over the first copy
    OwnedImage image(scene);
    ASSERT_EQ(tool->Learn(image.image, nullptr), 1);
    tool->SetClientRect(0, 0, 600, 400);
    SetParam(*tool, "max_matches", 5);
    ASSERT_EQ(ShotAndInspect(*tool, image.image), 1);
    ASSERT_EQ(tool->GetResultCount(), 2);
    EXPECT_EQ(Num(*tool, "count"), 2);
    const __zk_rect r = tool->GetCurRect();
    std::vector<double> xs = {r.left + tool->GetMatchResult(0).x, r.left + tool->GetMatchResult(1).x};
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 149.5, 1.0);
    EXPECT_NEAR(xs[1], 429.5, 1.0);
    EXPECT_EQ(tool->GetResult()->ElementCount("center"), 2);
}

TEST(StateTools, TaughtStatesAreToldApartByAMargin)
{
    const auto draw = [](int state) {
        cv::Mat m(300, 300, CV_8UC1, cv::Scalar::all(60));
        if (state == 0)
            cv::circle(m, {150, 150}, 40, cv::Scalar::all(210), cv::FILLED, cv::LINE_AA);
        if (state == 1)
            cv::rectangle(m, {110, 110}, {190, 190}, cv::Scalar::all(210), cv::FILLED, cv::LINE_AA);
        if (state == 2)
            cv::line(m, {100, 100}, {200, 200}, cv::Scalar::all(210), 12, cv::LINE_AA);
        return m;
    };
    for (int kind : {614, 617}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CUCObj> tool;
        if (kind == 614)
            tool = std::make_unique<CDualDetectKt>();
        else
            tool = std::make_unique<CMultiDetectKt>();
        tool->Create(nullptr, "s", -1, -1);
        tool->SetClientRect(50, 50, 200, 200);
        auto* learner = dynamic_cast<CVisionTool<CMatchCal>*>(tool.get());
        const int states = kind == 614 ? 2 : 3;
        for (int s = 0; s < states; ++s) {
            SetParam(*tool, "teach_state", kind == 614 ? s : s + 1);
            OwnedImage image(draw(s));
            ASSERT_EQ(learner->Learn(image.image, nullptr), 1);
        }
        for (int s = 0; s < states; ++s) {
            OwnedImage image(draw(s));
            EXPECT_EQ(ShotAndInspect(*tool, image.image), 1) << s;
            EXPECT_EQ(Num(*tool, "state"), s);
            EXPECT_EQ(tool->GetResult()->ElementCount("scores"), states);
        }
        OwnedImage none(draw(9));
        EXPECT_EQ(ShotAndInspect(*tool, none.image), 0);
        EXPECT_EQ(Num(*tool, "state"), -1);
    }
}

TEST(EdgeMatchers, FindTheTaughtEdgesTurnedShiftedAndTraced)
{
    const cv::Mat scene = PartScene();
    OwnedImage taught(scene);
    {
        CShapeMatchKt shape;
        shape.Create(nullptr, "m", -1, -1);
        shape.SetClientRect(72, 72, 256, 256);
        ASSERT_EQ(shape.Learn(taught.image, nullptr), 1);
        OwnedImage moved(MovePart(scene, kPivot, 12.0, 6.5, -4.25));
        ASSERT_EQ(ShotAndInspect(shape, moved.image), 1);
        const cv::Point2d want = MovedPoint(FrameCentre(shape), kPivot, 12.0, 6.5, -4.25);
        EXPECT_NEAR(Num(shape, "center", 0), want.x, 1.0);
        EXPECT_NEAR(Num(shape, "center", 1), want.y, 1.0);
        EXPECT_NEAR(Num(shape, "rotation"), 12.0, 1.0);
    }
    CEdgeFitKt fit;
    CTraceMatchKt trace;
    for (CVisionTool<CMatchCal>* tool : std::initializer_list<CVisionTool<CMatchCal>*>{&fit, &trace}) {
        tool->Create(nullptr, "e", -1, -1);
        tool->SetClientRect(72, 72, 256, 256);
        ASSERT_EQ(tool->Learn(taught.image, nullptr), 1);
    }
    OwnedImage shifted(MovePart(scene, kPivot, 0, 9.0, 7.0));
    ASSERT_EQ(ShotAndInspect(fit, shifted.image), 1);
    EXPECT_NEAR(Num(fit, "center", 0), FrameCentre(fit).x + 9.0, 1.0);
    EXPECT_NEAR(Num(fit, "center", 1), FrameCentre(fit).y + 7.0, 1.0);

    SetParam(trace, "trace_range", 6);
    SetParam(trace, "min_score", 0.8);
    ASSERT_EQ(ShotAndInspect(trace, taught.image), 1);
    EXPECT_EQ(Num(trace, "lost"), 0);
    OwnedImage near(MovePart(scene, kPivot, 0, 4.0, -3.0));
    ASSERT_EQ(ShotAndInspect(trace, near.image), 1);
    EXPECT_EQ(Num(trace, "lost"), 0) << "found near its last find";
    OwnedImage far(MovePart(scene, kPivot, 0, -40.0, 35.0));
    ASSERT_EQ(ShotAndInspect(trace, far.image), 1) << "found again over the whole area";
    EXPECT_EQ(Num(trace, "lost"), 1);
    EXPECT_NEAR(Num(trace, "center", 0), FrameCentre(trace).x - 40.0, 1.0);
}

// The matcher's own correlation against OpenCV's: wide and narrow grids, flat windows, a flat pattern.
TEST(CorrelateNear, AgreesWithMatchTemplate)
{
    cv::Mat image(300, 300, CV_8UC1);
    cv::randu(image, 0, 256);
    cv::GaussianBlur(image, image, {5, 5}, 1.5);
    image(cv::Rect(200, 200, 60, 60)).setTo(90);  // flat: matchTemplate's guard scores it 0
    struct Case {
        cv::Rect window, pattern;
    };
    const Case cases[] = {
        {{10, 10, 128, 128}, {40, 50, 13, 13}},      // a coarse level: many places
        {{60, 60, 108, 108}, {20, 30, 104, 104}},    // a refinement probe: 5 x 5 places
        {{100, 90, 31, 29}, {5, 7, 27, 27}},         // narrow and unequal
        {{190, 190, 80, 80}, {0, 0, 17, 17}},        // windows over the flat patch
        {{0, 0, 300, 300}, {40, 40, 200, 200}},      // too much work: OpenCV itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.width);
        const cv::Mat window = image(c.window), pattern = image(c.pattern).clone();
        cv::Mat ours, theirs;
        CorrelateNear(window, pattern, &ours);
        cv::matchTemplate(window, pattern, theirs, cv::TM_CCOEFF_NORMED);
        ASSERT_EQ(ours.size(), theirs.size());
        double worst = 0;
        cv::minMaxLoc(cv::abs(ours - theirs), nullptr, &worst);
        EXPECT_LT(worst, 2e-4);
    }
    cv::Mat flat(20, 20, CV_8UC1, cv::Scalar::all(7)), result;
    CorrelateNear(image(cv::Rect(0, 0, 40, 40)), flat, &result);
    EXPECT_EQ(cv::countNonZero(result != 1.0f), 0) << "a flat pattern scores 1 everywhere, as OpenCV has it";
}
