// Inspection runs end to end through the main window offscreen: a Mockgrab sight over three images,
// timed and manual triggering, the panes, the saved images and the stop.
#include "RunTestSupport.h"

#include "AppGlobals.h"
#include "CAppVarsManager.h"
#include "CChildFrame.h"
#include "CCircleDetect.h"
#include "CInterpreteZol.h"
#include "CMainFrame.h"
#include "CPageOutput.h"
#include "CPaneOutput.h"
#include "CPatternLocater.h"
#include "CQuelmarkApp.h"
#include "CSightView.h"
#include "LogPageModel.h"
#include "ProgramGlobalsReset.h"
#include "ScriptGlobals.h"
#include "SeamDoubles.h"
#include "Settings.h"
#include "MotionDrivers.h"
#include "SimulatedTrvMotion.h"
#include "ToolScenes.h"
#include "ZkImageFile.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>

// Drives the main window offscreen through whole inspection runs and checks what they leave
// behind: the panes' recorded calls, the images saved to the log folder, closed script engine and
// variables, and how long the stop takes. The fixture builds a program folder, profile settings
// and a main frame with one startup sight carrying two tools, then hands the frame a
// RecordingPanes so every pane call can be read back. Each test sets the trigger globals and
// AfterInspectScript, issues the run command, pumps events with ProcessUntil and stops through the
// stop command; TearDown stops again and resets the globals. CompensationRunTest replaces the
// camera images and arranges a locator and a circle tool for two-dimensional compensation.
// LeakSanitizer is told to ignore leaks inside libfontconfig.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

// Command ids handed to CMainFrame::ExecuteCommand to start and to stop a run.
constexpr int kInspectRun = 32833;
constexpr int kStopRun = 32836;
constexpr int kWidth = 64, kHeight = 48;

// An image of background `value` with `blobs` white squares.
void WriteBlobImage(const QString& path, int value, int blobs)
{
    // Blob b fills rows 10 to 19 and columns 5+18b to 14+18b, so with three blobs the last spans
    // columns 41 to 50, inside the 64-pixel width; row 0 stays pure background.
    ImageHolder image = MakeFilled(RIT_GRAY, kWidth, kHeight, value);
    std::uint8_t* pixels = zkiGetData(image.get());
    const int stride = zkiGetWidthStep(image.get());
    // Rows are addressed through the stride, not kWidth, because a buffer row may be padded past
    // 64 bytes.
    for (int b = 0; b < blobs; ++b)
        for (int y = 10; y < 20; ++y)
            std::memset(pixels + y * stride + 5 + b * 18, 255, 10);
    zkSaveImage(image.get(), path.toUtf8().constData());
}

class RunEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globals from an earlier test would otherwise carry into this one, so they are reset
        // before any setting is written.
        ResetProgramGlobals();
        // WriteImages is virtual so a subclass can change what the Mockgrab camera reads; it runs
        // before the frame exists, so the sight opens on those files.
        WriteImages();
        // The relative folders named in the profile below must exist under the program folder for
        // images and records to be saved there.
        QDir(m_folder.Path()).mkpath(QStringLiteral("logimg"));
        QDir(m_folder.Path()).mkpath(QStringLiteral("records"));
        ProfileWriteText(QStringLiteral("COMMON"), QStringLiteral("log_image_path"), QStringLiteral("logimg"));
        ProfileWriteText(QStringLiteral("MVOP"), QStringLiteral("record_path"), QStringLiteral("records"));
        // Saving is not limited to defect images, so every cycle leaves a file for SavedImages to
        // read.
        ProfileWriteInt(QStringLiteral("COMMON"), QStringLiteral("save_defect_image_only"), 0);
        InspectTaskType = 1;
        m_app = CQuelmarkApp::Instance();
        ASSERT_TRUE(m_app);
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->show();
        m_frame->CreateStartupCameraSights(0);
        ASSERT_EQ(m_app->GetSightCount(), 1);
        m_sight = m_app->GetSight(0);
        m_frame->MdiArea()->setActiveSubWindow(m_sight);
        CSightView* view = m_sight->GetSightView();
        view->SetViewType(-5, 0);
        view->CreateTool(358, false);  // blobs
        view->CreateTool(616, false);  // locating
        // From here on every pane call of the run lands in m_panes.
        m_frame->SetRunPanes(&m_panes);
    }
    void TearDown() override
    {
        // A test may already have stopped the run; stopping again ends any run a failed assertion
        // left going, before the sights are closed and the frame destroyed.
        m_frame->OnStopRun();
        m_app->CloseAllSights();
        m_frame.reset();
        // These run globals are process-wide, so they go back to their idle values for the next
        // test.
        RunState = 0;
        TriggerType = 0;
        InspectTaskType = 0;
        AfterInspectScript.clear();
    }

    /// The sight's camera images.
    virtual void WriteImages()
    {
        // Image i has background i*10 and i blobs: 1.bmp is 10 with one blob, 2.bmp 20 with two,
        // 3.bmp 30 with three.
        for (int i = 1; i <= 3; ++i)
            WriteBlobImage(m_folder.Path(QStringLiteral("resource/defacam/%1.bmp").arg(i)), i * 10, i);
    }
    // The counter of each saved image name, with the image's first byte.
    std::map<int, int> SavedImages() const
    {
        std::map<int, int> saved;
        const QDir dir(m_folder.Path(QStringLiteral("logimg")));
        // A name is sight1_, fourteen digits, an underscore and the counter; a file ending _4.png
        // maps 4 to its image's first byte, and a repeated counter keeps the last file listed.
        const QRegularExpression name(QStringLiteral("^sight1_\\d{14}_(\\d+)\\.png$"));
        for (const QString& file : dir.entryList(QDir::Files)) {
            const QRegularExpressionMatch m = name.match(file);
            EXPECT_TRUE(m.hasMatch()) << file.toStdString();
            ImageHolder image(zkLoadImage(dir.filePath(file).toUtf8().constData()));
            saved[m.captured(1).toInt()] = FirstByte(image.get());
        }
        return saved;
    }
    void StopAndExpectEverythingClosed()
    {
        // The stop must return within ten seconds and leave the run state 0, the script engine and
        // variables closed and the sight not running.
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_TRUE(m_frame->ExecuteCommand(kStopRun));
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
        EXPECT_EQ(RunState.load(), 0);
        EXPECT_FALSE(ScriptEngine.IsOpen());
        EXPECT_FALSE(AppVars.IsOpen());
        EXPECT_FALSE(m_sight->IsRunning());
    }

    // Declared first, the seam doubles are built before and destroyed after the folder, panes and
    // frame.
    ScopedSeamDoubles m_seams;
    ProgramFolder m_folder;
    RecordingPanes m_panes;
    CQuelmarkApp* m_app = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
    CChildFrame* m_sight = nullptr;
};

TEST_F(RunEndToEndTest, TimedRunInspectsEachImageInTurnAndSnapshotsIt)
{
    // Trigger type 2 lets the run cycle on its own, so the test only waits for pushes and answers
    // no prompt.
    TriggerType = 2;
    AutoTriggerFrequency = 600;
    ProfileWriteInt(QStringLiteral("COMMON"), QStringLiteral("max_image_count"), 0);
    // Each cycle is marked good and calls zol.snapshot(), which saves one more image per cycle;
    // hence the even counters checked below.
    AfterInspectScript = QStringLiteral("var.good = true\nvar.n[1] = zol.total\nzol.ack = 3\nzol.snapshot()");
    ASSERT_TRUE(m_frame->ExecuteCommand(kInspectRun));
    // The command must leave RunState at 2; on failure the number of message boxes asked is
    // printed.
    ASSERT_EQ(RunState.load(), 2) << m_seams.boxes.asked.size();
    // Ten pushes means the three images came round at least three times.
    ASSERT_TRUE(ProcessUntil([&] { return m_panes.Named(QStringLiteral("PushImage")).size() >= 10; }, 60000));
    StopAndExpectEverythingClosed();

    const std::vector<PaneCall> pushed = m_panes.Named(QStringLiteral("PushImage"));
    EXPECT_EQ(m_panes.Named(QStringLiteral("UpdateResult")).size(), pushed.size());
    for (std::size_t i = 0; i < pushed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pushed[i].value, 1) << "quality inspection judged good";
        EXPECT_EQ(pushed[i].firstByte % 10, 0);
        if (i > 0) {
            // First bytes go 10, 20, 30, 10: for 30 the rule gives 30 % 30 + 10 = 10, for 10 it
            // gives 20.
            EXPECT_EQ(pushed[i].firstByte, pushed[i - 1].firstByte % 30 + 10) << "the images in turn";
        }
    }
    const std::map<int, int> saved = SavedImages();
    // Every pushed cycle saved at least one image, so there are no fewer files than pushes.
    ASSERT_GE(saved.size(), pushed.size());
    for (const auto& [counter, firstByte] : saved) {
        SCOPED_TRACE(counter);
        EXPECT_EQ(counter % 2, 0) << "each cycle counts once, its snapshot once more";
        // Counter 4 is cycle 2 and is compared with pushed[1]; counter 0 gives cycle 0 and is
        // skipped, as are counters past the last push.
        const std::size_t cycle = static_cast<std::size_t>(counter / 2);
        if (cycle >= 1 && cycle <= pushed.size()) {
            EXPECT_EQ(firstByte, pushed[cycle - 1].firstByte) << "the snapshot holds the inspected image";
        }
    }
    EXPECT_EQ(AppVars.GetCount(), 0) << "closed with the run";
}

TEST_F(RunEndToEndTest, ManualRunAnsweredByThePromptSavesItsRecordImages)
{
    TriggerType = 0;
    // With max_image_count 3 and three queued answers, the run asks a fourth time and ends there,
    // having saved counters 0, 1 and 2 and pushed three images.
    ProfileWriteInt(QStringLiteral("COMMON"), QStringLiteral("max_image_count"), 3);
    AfterInspectScript = QStringLiteral("var.good = true");
    m_seams.prompts.answers = {true, true, true};
    ASSERT_TRUE(m_frame->ExecuteCommand(kInspectRun));
    ASSERT_TRUE(ProcessUntil([&] { return RunState.load() == 0; }, 60000)) << "the prompt's 结束 stops the run";
    EXPECT_EQ(m_seams.prompts.asked.size(), 4u);
    std::vector<int> counters;
    for (const auto& [counter, firstByte] : SavedImages())
        counters.push_back(counter);
    EXPECT_EQ(counters, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m_panes.Named(QStringLiteral("PushImage")).size(), 3u);
    EXPECT_FALSE(ScriptEngine.IsOpen());
    EXPECT_FALSE(m_sight->IsRunning());
}


TEST_F(RunEndToEndTest, AnEmergencyStopOfTheMotionPlatformEndsTheRun)
{
    SimulatedTrvMotion* motion = nullptr;
    // The factory records the motion object it creates, so the emergency is injected into the
    // instance the run actually uses.
    SetTrvMotionDriver([&motion] {
        auto created = std::make_unique<SimulatedTrvMotion>();
        motion = created.get();
        return created;
    });
    TriggerType = 1;
    // After the run starts with trigger type 1 and this device type, ASSERT_NE checks the run
    // created its motion driver through the factory.
    ProfileWriteInt(QStringLiteral("IOMODULE"), QStringLiteral("comm_device_type"), 3);
    ASSERT_TRUE(m_frame->ExecuteCommand(kInspectRun));
    ASSERT_EQ(RunState.load(), 2);
    ASSERT_NE(motion, nullptr);
    motion->InjectEmergency(true);  // as the platform's thread reports it
    EXPECT_TRUE(ProcessUntil([] { return RunState.load() == 0; }, 10000));
    EXPECT_EQ(SystemStatus.load(), -6);
    EXPECT_FALSE(ScriptEngine.IsOpen());
    // Clearing the factory keeps the lambda, which captures a local by reference, from outliving
    // this test.
    SetTrvMotionDriver({});
}
}  // namespace

namespace {

using WorkModeTest = RunEndToEndTest;

TEST_F(WorkModeTest, AModeReachesEverySightsViewAndARulerModeItsRuler)
{
    CSightView* view = m_sight->GetSightView();
    // The view type follows every mode; only mode -2 touches the ruler type.
    m_frame->SetWorkMode(-1, -1);
    EXPECT_EQ(view->GetViewType(), -1);
    m_frame->SetWorkMode(-2, 3);
    EXPECT_EQ(view->GetViewType(), -2);
    EXPECT_EQ(view->GetRuler()->GetRulerType(), 3);
    m_frame->SetWorkMode(-2, -1);
    EXPECT_EQ(view->GetRuler()->GetRulerType(), 0) << "a negative ruler type sets the first ruler";
    EXPECT_EQ(RulerType, -1) << "but is kept as given";
    m_frame->SetWorkMode(-5, -1);
    EXPECT_EQ(view->GetViewType(), -5);
}

}  // namespace

namespace {

constexpr int kInspectCurrent = 33293;
// The camera's part is turned 6 degrees about kPartPivot and shifted by (40, -30); the tests
// expect compensation to recover these within 0.3.
constexpr double kTurn = 6.0, kShiftX = 40.0, kShiftY = -30.0;

/// The camera shows the part moved by (40, -30) and turned by 6 degrees from where the sight
/// learned it: a locating mark finds it and a circle fit reads the hole on it.
class CompensationRunTest : public RunEndToEndTest {
protected:
    void WriteImages() override
    {
        // Only 1.png is written, so every shot shows the moved part.
        OwnedImage moved(MovePart(PartAndHoleScene(), kPartPivot, kTurn, kShiftX, kShiftY));
        zkSaveImage(moved.image, m_folder.Path(QStringLiteral("resource/defacam/1.png")).toUtf8().constData());
    }
    /// Mode 2 with rotation, the locator as MARK1 learned on the unmoved part, the circle to move.
    void Arrange(bool alignImage)
    {
        m_view = m_sight->GetSightView();
        ASSERT_TRUE(m_view->IsFrameFeeded());
        m_locator = dynamic_cast<CPatternLocater*>(m_view->FindElement(SL_TOOL, QStringLiteral("ploc1")));
        ASSERT_TRUE(m_locator);
        // The locator searches a 256 by 256 area at (72, 72) and learns on the unmoved scene;
        // inspecting that scene gives the reference centre stored below.
        m_locator->SetClientRect(72, 72, 256, 256);
        OwnedImage taught(PartAndHoleScene());
        ASSERT_EQ(m_locator->Learn(taught.image, nullptr), 1);
        ASSERT_EQ(ShotAndInspect(*m_locator, taught.image), 1);
        m_circle = dynamic_cast<CCircleDetect*>(m_view->CreateTool(1387, false));
        ASSERT_TRUE(m_circle);
        // The circle area spans x 400 to 520 and y 270 to 390, so its centre is (460, 330), the
        // point the first test expects to move with the part.
        m_circle->SetClientRect(400, 270, 120, 120);
        // MARK1 is the locator named ploc1 and the tool to move is named cird1; the reference is
        // where ploc1 found the unmoved part.
        CCompensate2dParams& c = m_view->GetCompensation();
        c.mode = 2;
        c.rotation = 1;
        c.alignImage = alignImage ? 1 : 0;
        c.mark1Name = QStringLiteral("ploc1");
        c.toolNames = {QStringLiteral("cird1")};
        c.referenceX = m_locator->GetCenter(1).x;
        c.referenceY = m_locator->GetCenter(1).y;
        c.referenceLearned = 1;
        // The after-inspection script traces the sight's ALIGN fields, so the test reads from the
        // log what the script saw.
        AfterInspectScript = QStringLiteral(
            "trace(string.format('align %.3f %.3f %.3f %.3f %.3f', sight1.ALIGN_OX, sight1.ALIGN_OY, "
            "sight1.ALIGN_CX, sight1.ALIGN_CY, sight1.ALIGN_ANGLE))");
    }
    /// The five alignment fields the after hook traced, or nothing before it ran.
    std::vector<double> TracedAlignment() const
    {
        // The first matching log line wins, so the values are those of the first traced cycle.
        const QRegularExpression pattern(QStringLiteral("align (\\S+) (\\S+) (\\S+) (\\S+) (\\S+)"));
        for (const QString& line : m_frame->OutputPane()->LogPage()->Lines()->Lines())
            if (const QRegularExpressionMatch m = pattern.match(line); m.hasMatch())
                return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                        m.captured(4).toDouble(), m.captured(5).toDouble()};
        return {};
    }
    std::vector<double> CircleGeometry() const
    {
        std::vector<double> values;
        // The first four geometry values are compared whole to show the stop restores the tool
        // exactly.
        for (int i = 0; i < 4; ++i)
            values.push_back(m_circle->GetGeometryAt(i));
        return values;
    }

    CSightView* m_view = nullptr;
    CPatternLocater* m_locator = nullptr;
    CCircleDetect* m_circle = nullptr;
};

TEST_F(CompensationRunTest, TheRunsCycleMovesTheToolsOntoThePartAndTheStopPutsThemBack)
{
    Arrange(false);
    const std::vector<double> placed = CircleGeometry();
    TriggerType = 0;
    m_seams.prompts.answers = {true};
    ASSERT_TRUE(m_frame->ExecuteCommand(kInspectRun));
    m_seams.prompts.holdOpen = true;  // the prompt after the cycle stays: the run waits with the tools moved
    // The second prompt comes after the first cycle; waiting for it catches the run while the
    // tools are still moved.
    ASSERT_TRUE(ProcessUntil([&] { return m_seams.prompts.asked.size() == 2; }, 60000));

    // The hole is expected where the learned hole lands under the same turn and shift as the
    // image.
    const cv::Point2d hole = MovedPoint(kPartHole, kPartPivot, kTurn, kShiftX, kShiftY);
    EXPECT_EQ(Num(*m_circle, "pass"), 1);
    EXPECT_NEAR(Num(*m_circle, "center", 0), hole.x, 0.2);
    EXPECT_NEAR(Num(*m_circle, "center", 1), hole.y, 0.2);
    EXPECT_TRUE(m_circle->IsAligned());
    const cv::Point2d area = MovedPoint({460, 330}, kPartPivot, kTurn, kShiftX, kShiftY);
    EXPECT_NEAR(m_circle->GetGeometryAt(0), area.x, 0.3) << "the area's centre followed the part";
    EXPECT_NEAR(m_circle->GetGeometryAt(1), area.y, 0.3);
    const CCompensate2dParams& c = m_view->GetCompensation();
    const std::vector<double> traced = TracedAlignment();
    ASSERT_EQ(traced.size(), 5u) << "the script sees the cycle's alignment";
    // Same order as the trace: ALIGN_OX, OY, CX, CY and ANGLE against dx, dy, centreX, centreY and
    // dAngle.
    const double expected[] = {c.dx, c.dy, c.centreX, c.centreY, c.dAngle};
    for (std::size_t i = 0; i < traced.size(); ++i)
        EXPECT_NEAR(traced[i], expected[i], 0.001) << i;
    EXPECT_NEAR(c.dx, kShiftX, 0.3);
    EXPECT_NEAR(c.dy, kShiftY, 0.3);
    EXPECT_NEAR(c.dAngle, kTurn, 0.3);

    StopAndExpectEverythingClosed();
    // After the stop the circle is back on its learned area, no longer aligned, and MARK1 is
    // released.
    EXPECT_EQ(CircleGeometry(), placed) << "bit for bit";
    EXPECT_FALSE(m_circle->IsAligned());
    EXPECT_EQ(c.mark1, nullptr);
}

TEST_F(CompensationRunTest, SingleInspectionAlignsTheImageUnderToolsThatStay)
{
    // With alignImage the image is moved back onto the learned part instead of the tools onto the
    // moved one, so the circle keeps its geometry and reads the hole at kPartHole.
    Arrange(true);
    const std::vector<double> placed = CircleGeometry();
    ASSERT_TRUE(m_frame->ExecuteCommand(kInspectCurrent));
    ASSERT_TRUE(ProcessUntil([&] { return !TracedAlignment().empty(); }));

    EXPECT_EQ(CircleGeometry(), placed);
    EXPECT_EQ(Num(*m_circle, "pass"), 1);
    EXPECT_NEAR(Num(*m_circle, "center", 0), kPartHole.x, 0.3) << "the hole read where the part was learned";
    EXPECT_NEAR(Num(*m_circle, "center", 1), kPartHole.y, 0.3);
    const std::vector<double> traced = TracedAlignment();
    EXPECT_NEAR(traced[0], kShiftX, 0.3);
    EXPECT_NEAR(traced[4], kTurn, 0.3);
    // The current frame is copied out and searched again: a locator centre on the reference shows
    // the view holds the aligned image.
    ImageHolder shown(zkCreateImage(24, 1, 1));
    ASSERT_TRUE(m_view->CopyCurrentFrame(shown.get()));
    ASSERT_EQ(ShotAndInspect(*m_locator, shown.get()), 1) << "the view shows the aligned image";
    EXPECT_NEAR(m_locator->GetCenter(1).x, m_view->GetCompensation().referenceX, 0.3);
    EXPECT_NEAR(m_locator->GetCenter(1).y, m_view->GetCompensation().referenceY, 0.3);
    EXPECT_EQ(m_view->GetCompensation().mark1, nullptr) << "cleared after the inspection";
    EXPECT_FALSE(ScriptEngine.IsOpen());
}

}  // namespace
