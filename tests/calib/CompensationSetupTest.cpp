// Learning the compensation reference with real pattern and blob tools on drawn frames: a table
// of mode, rotation and the chosen tools; angles 0 and 90 pin the convention.
#include "CSightView.h"
#include "CompensationSetup.h"
#include "ToolScenes.h"

#include <gtest/gtest.h>

namespace {

// Two parts: one at (160, 200) and one either to its right (angle 0) or below it (angle 90);
// a bright block inside the blob tool's area.
cv::Mat Scene(bool secondBelow)
{
    cv::Mat scene(480, 640, CV_8UC3, cv::Scalar::all(70));
    DrawTexturedPart(scene, {160, 200});
    DrawTexturedPart(scene, secondBelow ? cv::Point2d(160, 380) : cv::Point2d(420, 200));
    cv::rectangle(scene, cv::Rect(520, 40, 40, 20), cv::Scalar::all(250), cv::FILLED);
    return scene;
}

struct Sight {
    explicit Sight(bool secondBelow) : frame(Scene(secondBelow))
    {
        view.SetViewType(-5, 0);
        auto place = [&](int kind, int x, int y, int w, int h) {
            CCaliber* tool = view.CreateTool(kind, false);
            tool->SetClientRect(x, y, w, h);
            return QString::fromStdString(tool->GetName());
        };
        mark1 = place(616, 100, 150, 120, 100);
        mark2 = secondBelow ? place(616, 100, 330, 120, 100) : place(616, 360, 150, 120, 100);
        blob = place(358, 500, 20, 100, 80);
        same = place(616, 100, 150, 120, 100);  // on MARK1's spot: no direction to MARK1
    }
    CSightView view;
    OwnedImage frame;
    QString mark1, mark2, blob, same;
};

TEST(CompensationSetup, ReferenceByModeRotationAndTools)
{
    struct Case {
        const char* what;
        bool secondBelow;
        int mode;
        bool noRotation;
        int first, second;  // 0 none, 1 MARK1, 2 MARK2, 3 the blob tool, 4 the tool on MARK1's spot, 5 a missing name
        bool ok;
        double x, y, angle;
        const char* message;
    };
    const Case cases[] = {
        {"two marks, row", false, 1, false, 1, 2, true, 160, 200, 0, ""},
        {"two marks, column", true, 1, false, 1, 2, true, 160, 200, 90, ""},
        {"no rotation needs no MARK2", false, 1, true, 1, 0, true, 160, 200, 0, ""},
        {"no MARK2 chosen", false, 1, false, 1, 0, false, 0, 0, 0, ""},
        {"MARK2 missing", false, 1, false, 1, 5, false, 0, 0, 0, "MARK2算子不存在"},
        {"same tool twice", false, 1, false, 1, 1, false, 0, 0, 0, "MARK1和MARK2算子不能为同一个算子"},
        {"marks on one spot", false, 1, false, 1, 4, false, 0, 0, 0, ""},
        {"MARK1 missing", false, 2, false, 5, 0, false, 0, 0, 0, "MARK1算子不存在"},
        {"one pattern tool", false, 2, false, 2, 0, true, 420, 200, 0, ""},
        {"one blob tool", false, 2, false, 3, 0, true, NAN, NAN, NAN, ""},  // where the run finds it, below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sight sight(c.secondBelow);
        auto name = [&](int which) {
            const QString names[] = {QString(), sight.mark1, sight.mark2, sight.blob, sight.same, QStringLiteral("nope")};
            return names[which];
        };
        CompensationChoice choice;
        choice.mode = c.mode;
        choice.noRotation = c.noRotation;
        choice.mark1 = name(c.first);
        choice.mark2 = name(c.second);
        choice.toolsToMove = {sight.blob};
        QString message;
        EXPECT_EQ(StoreCompensation(sight.view, choice, sight.frame.image, &message), c.ok);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        const CCompensate2dParams& stored = sight.view.GetCompensation();
        EXPECT_EQ(stored.referenceLearned, c.ok ? 1 : 0);
        EXPECT_EQ(stored.mode, c.ok ? c.mode : 0);
        if (!c.ok)
            continue;
        if (!std::isnan(c.x)) {
            EXPECT_NEAR(stored.referenceX, c.x, 3.0);
            EXPECT_NEAR(stored.referenceY, c.y, 3.0);
            EXPECT_NEAR(std::remainder(stored.referenceAngle - c.angle, 360.0), 0.0, 1.0);  // 90 is not 270
        }
        // the run, locating on the same frame, finds the part where the reference is
        ASSERT_TRUE(sight.view.PrepareCompensation());
        ASSERT_TRUE(sight.view.ApplyCompensation(sight.frame.image));
        EXPECT_NEAR(sight.view.GetCompensation().dx, 0.0, 0.5);
        EXPECT_NEAR(sight.view.GetCompensation().dy, 0.0, 0.5);
        EXPECT_EQ(stored.rotation, c.noRotation ? 0 : 1);
        EXPECT_EQ(stored.toolNames, QStringList{sight.blob});
    }
}

TEST(CompensationSetup, NoCompensationKeepsTheOldReference)
{
    Sight sight(false);
    CCompensate2dParams& c = sight.view.GetCompensation();
    c.referenceX = 12;
    c.referenceLearned = 1;
    CompensationChoice none;
    none.mark1 = sight.mark1;
    ASSERT_TRUE(StoreCompensation(sight.view, none, sight.frame.image, nullptr));
    EXPECT_EQ(c.referenceX, 12);
    EXPECT_EQ(c.referenceLearned, 1);
    EXPECT_EQ(c.mark1Name, sight.mark1);
}

}  // namespace
