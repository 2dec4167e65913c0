// The learn actions: which kinds offer them, and teaching, testing and forgetting on the sight's frame.
#include "CSightView.h"
#include "ToolLearnActions.h"
#include "ToolScenes.h"
#include "VisionToolKindTable.h"

#include <gtest/gtest.h>

#include <set>

TEST(LearnActions, OfferedByTheKindsThatLearnAndRunOnTheSightsFrame)
{
    // A textured part is drawn at (200, 200) and a filled disc of radius 50 at (470, 330), so
    // tools can be pointed at either.
    cv::Mat scene(480, 640, CV_8UC3, cv::Scalar::all(70));
    DrawTexturedPart(scene, {200, 200});
    cv::circle(scene, {470, 330}, 50, cv::Scalar(40, 60, 200), cv::FILLED, cv::LINE_AA);
    OwnedImage image(scene);
    CSightView view;
    view.SetViewType(-5, 0);
    ASSERT_TRUE(view.FeedFrame(image.image, 0));
    // Only these kinds must offer the learn actions, and each must offer all of them; every other
    // table kind must offer none.
    const std::set<int> learning = {360, 614, 615, 616, 617, 618, 619, 620, 621, 622, 1894};
    for (int i = 0; i < GetVisionToolCount(); ++i) {
        const int kind = VisionToolKindTable[i].kind;
        SCOPED_TRACE(kind);
        CCaliber* tool = view.CreateTool(kind, false);
        ASSERT_TRUE(tool);
        if (!learning.count(kind)) {
            EXPECT_TRUE(tool->LearnActions().empty());
            continue;
        }
        EXPECT_EQ(tool->LearnActions(), CCaliber::AllLearnActions());
        // Kinds 360 and 1894 get the rectangle 400..540 by 260..400, which holds the whole disc
        // (420..520 by 280..380). The rest get 72, 72, 256, 256.
        const bool onTheDisc = kind == 360 || kind == 1894;
        tool->SetClientRect(onTheDisc ? 400 : 72, onTheDisc ? 260 : 72, onTheDisc ? 140 : 256, onTheDisc ? 140 : 256);
        if (kind == 360)
            SetParam(*tool, "threshold", 85);  // the disc is a little lighter than the table

        // The order matters. Learning changes the tool, and a test on the same frame then passes
        // without changing it. The first clear forgets and the second has nothing left. A test
        // after forgetting fails with error -3.
        const LearnActionOutcome learned = RunLearnAction(tool, LearnAction::Learn);
        EXPECT_TRUE(learned.done && learned.changed) << learned.text.toStdString();
        EXPECT_TRUE(tool->IsLearned());
        const LearnActionOutcome tested = RunLearnAction(tool, LearnAction::Test);
        EXPECT_TRUE(tested.done);
        EXPECT_FALSE(tested.changed);
        EXPECT_TRUE(tested.text.startsWith(QString::fromUtf8("测试通过"))) << tested.text.toStdString();
        EXPECT_EQ(tool->GetLastPass(), 1) << "the frame it learned from passes";
        EXPECT_EQ(RunLearnAction(tool, LearnAction::ClearSamples).changed, true);
        EXPECT_FALSE(tool->IsLearned());
        EXPECT_EQ(RunLearnAction(tool, LearnAction::ClearSamples).changed, false) << "nothing left to forget";
        const LearnActionOutcome unlearned = RunLearnAction(tool, LearnAction::Test);
        EXPECT_TRUE(unlearned.text.startsWith(QString::fromUtf8("测试未通过（错误-3）"))) << unlearned.text.toStdString();
    }
}

TEST(LearnActions, WithoutASightFrameNothingIsTaught)
{
    // This view is never fed a frame. The second tool is a clone made with a null argument and
    // owned here, and both must give the no-image message for learn and for test.
    CSightView empty;
    CCaliber* inEmpty = empty.CreateTool(616, false);
    std::unique_ptr<CCaliber> alone(dynamic_cast<CCaliber*>(empty.CreateTool(614, false)->Clone(nullptr)));
    for (CCaliber* tool : {inEmpty, alone.get()}) {
        for (LearnAction action : {LearnAction::Learn, LearnAction::Test}) {
            const LearnActionOutcome outcome = RunLearnAction(tool, action);
            EXPECT_FALSE(outcome.done);
            EXPECT_FALSE(outcome.changed);
            EXPECT_EQ(outcome.text, QString::fromUtf8("视场没有图像"));
        }
        EXPECT_FALSE(tool->IsLearned());
    }
}

TEST(LearnActions, ReadingsSummaryShowsValuesAndListCounts)
{
    ZkReadings record;
    // Declaring zeroes the record, so it has to come before the values are set.
    record.Declare("box", ZRD_RECT, true);  // declaring zeroes the record: first, as the tools do
    record.SetInt("pass", 1);
    record.SetInt("error", 0);
    record.SetReal("score", 0.875);
    record.SetPoints("center", {12.5, 7});
    record.SetQuads("box", ZRD_RECT, {1, 2, 3, 4, 5, 6, 7, 8});
    record.SetText("text", "QM-7");
    record.SetInt("count", 2);
    // The eight box values make two rects, shown as box[2]. pass, error and count do not appear. A
    // limit of 4 shows four items and a limit of 1 shows only the box, while a null record gives
    // empty text.
    EXPECT_EQ(ReadingsSummary(&record, 4), QStringLiteral("box[2] score=0.875 center=(12.5, 7) text=\"QM-7\""));
    EXPECT_EQ(ReadingsSummary(&record, 1), QStringLiteral("box[2]"));
    EXPECT_EQ(ReadingsSummary(nullptr, 4), QString());
}
