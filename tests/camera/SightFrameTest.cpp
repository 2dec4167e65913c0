// Offscreen tests of the sight windows: the application's sight array, activation, deletion, live
// frames, the end of a video, start-up sights and new image sights.
#include "ProgramGlobalsReset.h"
#include "WaitForEvents.h"
#include "CameraTestSupport.h"

#include "AppMessages.h"
#include "CCanvasWidget.h"
#include "CChildView.h"
#include "CChildFrame.h"
#include "CClarityCtrl.h"
#include "CMainFrame.h"
#include "CPaneOutput.h"
#include "CPageOutput.h"
#include "LogPageModel.h"
#include "ModalAnswer.h"
#include "Settings.h"
#include "CQuelmarkApp.h"
#include "CSightView.h"
#include "CameraBridge.h"
#include "CameraDevice.h"
#include "ModuleRegistry.h"
#include "SeamDoubles.h"
#include "TextCodec.h"
#include "ZkInputEvent.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include <cstring>
#include <set>
#include <string>
#include <thread>

// fontconfig keeps its font cache until the process ends; that is not ours to free
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this string as its list of suppressions, one pattern per line, so any
    // leak whose stack passes through the fontconfig library is left out of the report.
    return "leak:libfontconfig\n";
}

namespace {

// The first byte of the view's current frame, read under its frame lock.
int ViewLevel(CChildFrame* sight)
{
    CSightView* view = sight->GetSightView();
    view->LockFrame(0);
    // FirstByte is read into a local before the unlock, so the byte comes from a frame that cannot
    // be swapped while it is read; every LockFrame here is paired with an UnlockFrame on the same
    // index.
    const int level = FirstByte(view->GetCurFrame());
    view->UnlockFrame(0);
    return level;
}

// A module's device side that lists `count` devices of 16x12 colour, each of which opens; it
// delivers no frames (these tests never start it).
class ListedDevices : public CameraDevice {
public:
    explicit ListedDevices(int count) : m_count(count) {}
    int CountDevices() override { return m_count; }
    // The text is written for every index, but only an index in [0, m_count) reports success; with
    // a count of 2, index 2 gives "listed2" and false.
    bool DeviceString(int index, std::string& text) override
    {
        text = "listed" + std::to_string(index);
        return index >= 0 && index < m_count;
    }
    // The same range check as DeviceString, so a listed index that opens is exactly one that has a
    // device string; anything else gives ZCB_E_NO_DEVICE.
    int Open(int index) override { return index >= 0 && index < m_count ? ZCB_OK : ZCB_E_NO_DEVICE; }
    void Close() override {}
    int Width() const override { return 16; }
    int Height() const override { return 12; }
    int NativeDepth() const override { return 24; }
    double FrameRate() const override { return 0.0; }
    int StartStream(bool) override { return ZCB_OK; }
    void StopStream() override {}
    // Sleeping the whole timeout before reporting Timeout keeps a reader that polls in a loop from
    // spinning, since this device never has a frame to deliver.
    ReadResult Read(RawFrame&, std::chrono::milliseconds timeout, int&) override
    {
        std::this_thread::sleep_for(timeout);
        return ReadResult::Timeout;
    }
    std::string SourceText() const override { return {}; }
    std::string Description() const override { return "listed"; }

private:
    int m_count;
};

// Registers a module of `count` listed devices while it lives.
class ScopedListedModule {
public:
    ScopedListedModule(std::string name, int count) : m_name(std::move(name))
    {
        // The factory captures the count by value, so every device the module creates lists the
        // same number of devices for as long as the registration lasts.
        RegisterTestModule(m_name, [count](const char*, int&) { return std::make_unique<ListedDevices>(count); });
    }
    // A null factory is registered under the same name so the module does not outlive the scope
    // and leak into later tests.
    ~ScopedListedModule() { RegisterTestModule(m_name, nullptr); }
    // Copying is deleted so each registration is undone exactly once, by the one object that made
    // it.
    ScopedListedModule(const ScopedListedModule&) = delete;
    ScopedListedModule& operator=(const ScopedListedModule&) = delete;

private:
    std::string m_name;
};

class SightFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globals such as ProjectOpen, ProjectModified, WorkMode and RunState are reset first,
        // because several tests assert on their starting values.
        ResetProgramGlobals();
        // The default folder is written before the main frame exists, because start-up sights and
        // the project fallback read their images from it.
        WriteFolder(QStringLiteral("resource/defacam"), 16, 12);
        m_app = CQuelmarkApp::Instance();
        ASSERT_TRUE(m_app);
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
    }
    void TearDown() override
    {
        // Sights are closed while the main frame still exists; the frame is destroyed only
        // afterwards.
        m_app->CloseAllSights();
        m_frame.reset();
    }

    // Three colour images of the levels 40, 80 and 120.
    void WriteFolder(const QString& relative, int width, int height)
    {
        QDir(m_folder.Path()).mkpath(relative);
        // The images are 1.bmp, 2.bmp and 3.bmp with the fill levels 40, 80 and 120, so a live
        // sight cycles through three distinct first bytes.
        for (int i = 1; i <= 3; ++i)
            WriteFilled(m_folder.Path(relative + QStringLiteral("/%1.bmp").arg(i)), RIT_RGB, width, height, 40 * i);
    }
    QString FolderSource(const QString& relative = QStringLiteral("resource/defacam")) const
    {
        // The "path::" prefix plus the absolute folder is the source form that this helper passes
        // to OpenCameraSight; tests that call CreateCameraSight pass a bare path instead.
        return QStringLiteral("path::") + m_folder.Path(relative);
    }
    CChildFrame* OpenMockgrab(int* device, const QString& source)
    {
        CChildFrame* sight = nullptr;
        // The UTF-8 bytes are kept in a named local so constData stays valid for the whole
        // OpenCameraSight call.
        const QByteArray bytes = source.toUtf8();
        // The device index is passed in and out; on success it holds the device the sight actually
        // took, which may differ from the one asked for.
        if (!m_app->OpenCameraSight(QStringLiteral("Mockgrab"), 9999, device, &sight, bytes.constData()))
            return nullptr;
        return sight;
    }
    std::vector<QString> AskedTexts() const { return m_seams.boxes.AskedTexts(); }

    ScopedSeamDoubles m_seams;
    ProgramFolder m_folder;
    CQuelmarkApp* m_app = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(SightFrameTest, VirtualSightsTakeTheNextFreeDeviceAndUniqueNames)
{
    int device = 0;
    CChildFrame* first = OpenMockgrab(&device, FolderSource());
    ASSERT_TRUE(first);
    // The request is reset to 0 for the second sight, yet it gets device 1, so the application
    // picks the next free device rather than trusting the request.
    device = 0;
    CChildFrame* second = OpenMockgrab(&device, FolderSource());
    ASSERT_TRUE(second);
    EXPECT_EQ(device, 1);
    EXPECT_EQ(second->GetDeviceIndex(), 1);
    EXPECT_EQ(first->GetSightName(), QStringLiteral("sight1"));
    EXPECT_EQ(second->GetSightName(), QStringLiteral("sight2"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("sight2"));
    // No grab has happened yet, so the view still shows its initial all-white frame.
    EXPECT_EQ(ViewLevel(second), 255) << "a white first frame until something is grabbed";

    EXPECT_EQ(m_app->GetSightCount(), 2);
    EXPECT_EQ(m_app->GetSight(0), first);
    // Indices outside [0, count) give null rather than failing, at both ends.
    EXPECT_EQ(m_app->GetSight(-1), nullptr);
    EXPECT_EQ(m_app->GetSight(2), nullptr);
    EXPECT_TRUE(m_app->IsCameraOpen(QStringLiteral("Mockgrab"), 1));
    EXPECT_FALSE(m_app->IsCameraOpen(QStringLiteral("mockgrab"), 1)) << "module names compare case-sensitively";
    EXPECT_EQ(m_app->FindSightByName(QStringLiteral("sight2")), second);
    // Two sights now share the name sight1, which shows how lookup resolves a duplicate.
    second->SetSightName(QStringLiteral("sight1"));
    EXPECT_EQ(m_app->FindSightByName(QStringLiteral("sight1")), first) << "the earlier of two equal names";
    EXPECT_EQ(m_app->FindSightByName(QStringLiteral("Sight1")), nullptr);
    EXPECT_EQ(second->GetSourceString(), FolderSource());
}

TEST_F(SightFrameTest, PixelBarAndRecordingDescriptorFollowTheFrames)
{
    QDir(m_folder.Path()).mkpath(QStringLiteral("grey"));
    ASSERT_TRUE(WriteFilled(m_folder.Path(QStringLiteral("grey/1.bmp")), RIT_GRAY, 16, 12, 90));
    int device = 0;
    CChildFrame* colour = OpenMockgrab(&device, FolderSource());
    device = 0;
    CChildFrame* grey = OpenMockgrab(&device, FolderSource(QStringLiteral("grey")));
    ASSERT_TRUE(colour && grey);
    struct Case {
        CChildFrame* sight;
        int format, bitCount;
    };
    for (const Case& c : {Case{colour, 0x8018, 24}, Case{grey, 0x8008, 8}}) {
        EXPECT_EQ(c.sight->GetVideoDescriptor().format, c.format);
        EXPECT_EQ(c.sight->GetVideoDescriptor().bitCount, c.bitCount);
        EXPECT_EQ(c.sight->GetVideoDescriptor().width, 16);
        EXPECT_EQ(c.sight->GetSightView()->GetPixelBarType(), 2);
        EXPECT_EQ(c.sight->GetSightView()->GetPixelBarFontSize(), 18);
    }
}

TEST_F(SightFrameTest, ActivationFillsTheCameraStatusPanes)
{
    // A second folder with 20x10 images makes the resolution pane show which sight is active.
    WriteFolder(QStringLiteral("wide"), 20, 10);
    int device = 0;
    CChildFrame* first = OpenMockgrab(&device, FolderSource());
    // The device is not reset here, so this open starts from the index the first open returned.
    CChildFrame* second = OpenMockgrab(&device, FolderSource(QStringLiteral("wide")));
    ASSERT_TRUE(first && second);
    // Opening a sight makes it active, so the panes already describe the 20x10 sight; pane 1 holds
    // the cursor position, 2 the resolution, 3 the colour, 4 the frame rate and 5 the clarity.
    EXPECT_EQ(m_frame->StatusText(2), QStringLiteral("分辨率:20x10"));
    EXPECT_EQ(m_frame->StatusText(1), QStringLiteral("坐标:0,0"));
    EXPECT_EQ(m_frame->StatusText(3), QStringLiteral("颜色:RGB"));
    EXPECT_TRUE(m_frame->StatusText(4).startsWith(QStringLiteral("帧率:")));
    EXPECT_EQ(m_frame->StatusText(5), QStringLiteral("清晰度:0"));

    m_frame->MdiArea()->setActiveSubWindow(first);
    EXPECT_EQ(m_frame->StatusText(2), QStringLiteral("分辨率:16x12"));
    m_frame->MdiArea()->setActiveSubWindow(second);
    EXPECT_EQ(m_frame->StatusText(2), QStringLiteral("分辨率:20x10"));
    // Activating null with index -1 unbinds the panes, and they keep their last texts.
    m_frame->OnSightActivated(nullptr, nullptr, -1);
    EXPECT_EQ(m_frame->StatusText(2), QStringLiteral("分辨率:20x10")) << "unbinding keeps the last texts";
}

TEST_F(SightFrameTest, DeletingAsksAndReleasesTheSight)
{
    int device = 0;
    QPointer<CChildFrame> sight = OpenMockgrab(&device, FolderSource());
    ASSERT_TRUE(sight);
    // Neither the close box nor the command after it removes the sight; the QPointer stays set,
    // showing the window was not deleted.
    sight->close();
    EXPECT_EQ(m_app->GetSightCount(), 1) << "the close box leaves the sight open";
    EXPECT_TRUE(m_frame->ExecuteCommand(57602));  // File close only asks the window to close
    EXPECT_TRUE(sight);
    int closeItems = 0;
    // Exactly one system-menu entry carries the standard Close shortcut, and that entry must be
    // disabled.
    for (const QAction* action : sight->systemMenu()->actions()) {
        if (action->shortcut() == QKeySequence(QKeySequence::Close)) {
            ++closeItems;
            EXPECT_FALSE(action->isEnabled()) << "the system menu's close item is greyed";
        }
    }
    EXPECT_EQ(closeItems, 1);
    EXPECT_TRUE(sight);

    // The box double answers the next question with No, so deletion is refused and the project
    // stays unmodified.
    m_seams.boxes.answers = {MsgAnswer::No};
    m_app->DeleteSight(sight);
    ASSERT_EQ(AskedTexts(), std::vector<QString>{QStringLiteral("确实需要删除当前视场(sight1)吗？")});
    EXPECT_EQ(m_seams.boxes.asked[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(m_app->GetSightCount(), 1);
    EXPECT_FALSE(ProjectModified);

    // The project is marked open and the sight made active so the delete command acts on it; the
    // Yes answer lets the deletion go ahead.
    ProjectOpen = true;
    m_frame->MdiArea()->setActiveSubWindow(sight);
    m_seams.boxes.answers = {MsgAnswer::Yes};
    EXPECT_TRUE(m_frame->ExecuteCommand(33275));
    EXPECT_EQ(m_app->GetSightCount(), 0);
    // The QPointer is already null straight after the command, so the window is destroyed
    // synchronously rather than deferred to the event loop.
    EXPECT_FALSE(sight) << "the window and its camera are gone at once";
    EXPECT_TRUE(ProjectModified);
    EXPECT_TRUE(m_frame->ExecuteCommand(33275)) << "with no sight the command does nothing";
    // Two questions in all: the refused one and the accepted one; the command with no sight asked
    // nothing.
    EXPECT_EQ(m_seams.boxes.asked.size(), 2u);
}

TEST_F(SightFrameTest, CloseAllSightsClosesEveryRunningSight)
{
    int device = 0;
    std::vector<QPointer<CChildFrame>> sights;
    for (int i = 0; i < 3; ++i)
        sights.emplace_back(OpenMockgrab(&device, FolderSource()));
    // The middle sight is running when everything is closed, so closing must also handle a started
    // camera.
    ASSERT_NE(sights[1]->StartCamera(1), 0);
    m_app->CloseAllSights();
    EXPECT_EQ(m_app->GetSightCount(), 0);
    EXPECT_TRUE(m_frame->MdiArea()->subWindowList().isEmpty());
    // Every QPointer is null, so each window was destroyed and not merely removed from the sight
    // count.
    for (const auto& sight : sights)
        EXPECT_FALSE(sight);
}

TEST_F(SightFrameTest, AddedSightsFromAFolderAVideoAndFailures)
{
    const QString clip = m_folder.Path(QStringLiteral("clip.avi"));
    {
        cv::VideoWriter writer(clip.toStdString(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25.0, cv::Size(32, 24));
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 3; ++i)
            writer.write(cv::Mat(24, 32, CV_8UC3, cv::Scalar::all(60)));
    }
    // A bare folder path, without the "path::" prefix, is accepted for a Mockgrab sight; creating
    // a sight marks the project modified.
    ASSERT_TRUE(m_app->CreateCameraSight(1, QStringLiteral("Mockgrab"), m_folder.Path(QStringLiteral("resource/defacam"))));
    EXPECT_TRUE(ProjectModified);
    ASSERT_EQ(m_app->GetSightCount(), 1);
    EXPECT_EQ(ViewLevel(m_app->GetSight(0)), 40) << "a first frame is grabbed";

    ASSERT_TRUE(m_app->CreateCameraSight(1, QStringLiteral("Reelgrab"), clip));
    CChildFrame* video = m_app->GetSight(1);
    EXPECT_EQ(video->GetModuleName(), QStringLiteral("Reelgrab"));
    EXPECT_EQ(video->GetSightName(), QStringLiteral("sight2"));
    // The clip was written with level 60, but MJPG compression may shift the decoded value, hence
    // the tolerance of 8.
    EXPECT_NEAR(ViewLevel(video), 60, 8) << "MJPG is lossy";
    EXPECT_TRUE(m_seams.boxes.asked.empty());

    // Three failures: a folder that does not exist, a GigE module with no camera present, and a
    // module name that is unknown.
    EXPECT_FALSE(m_app->CreateCameraSight(1, QStringLiteral("Mockgrab"), m_folder.Path(QStringLiteral("missing"))));
    EXPECT_FALSE(m_app->CreateCameraSight(0, QStringLiteral("Gigegrab"), QStringLiteral("Gigegrab:0")));
    EXPECT_FALSE(m_app->CreateCameraSight(0, QStringLiteral("Nosuchgrab"), QStringLiteral("Nosuchgrab:1")));
    // Each failure shows the same message once, and none of them adds a sight.
    EXPECT_EQ(AskedTexts(), std::vector<QString>(3, QStringLiteral("创建新相机视场失败!")));
    EXPECT_EQ(m_app->GetSightCount(), 2);
}

TEST_F(SightFrameTest, ProjectSightsFallBackToTheDefaultFolder)
{
    // Smartgrab never has a device; a GigE camera could be found when the fake one of another test runs
    for (auto [module, source] : {std::pair{"Smartgrab", "Smartgrab:1"}, {"Gigegrab", "Gigegrab0"}, {"Nosuchgrab", "x:1"}}) {
        CChildFrame* sight = nullptr;
        // The final false argument is passed through unchanged; the module and source are streamed
        // into the failure message to show which case failed.
        ASSERT_TRUE(m_app->OpenProjectSight(0, QString::fromLatin1(module), QString::fromLatin1(source), &sight, false))
            << module << " " << source;
        ASSERT_TRUE(sight);
        EXPECT_EQ(sight->GetModuleName(), QStringLiteral("Mockgrab"));
    }
    EXPECT_EQ(m_app->GetSightCount(), 3);
    EXPECT_TRUE(m_seams.boxes.asked.empty()) << "the fallback is silent";
    // Opening project sights, even through the fallback, leaves the project unmodified.
    EXPECT_FALSE(ProjectModified);
}

TEST_F(SightFrameTest, LiveSightCyclesThroughTheFolderAndStopsCleanly)
{
    // WorkMode is set before the sight opens and is left as it is for the whole run.
    WorkMode = -5;
    int device = 0;
    CChildFrame* sight = OpenMockgrab(&device, FolderSource());
    ASSERT_TRUE(sight);
    // A frame rate of 100 makes the folder cycle quickly enough for the wait below.
    zcbSetParam(sight->GetCamera(), "framerate", 100);
    ASSERT_NE(sight->StartCamera(1), 0);
    // StartCamera returns non-zero for a new start and 0 when the sight is already running.
    EXPECT_EQ(sight->StartCamera(1), 0) << "a running sight is not started again";
    EXPECT_TRUE(sight->IsRunning());
    EXPECT_TRUE(sight->IsEditionLocked()) << "an inspection view locks editing while running";

    std::set<int> seen;
    // The view is polled until each of the three folder levels, 40, 80 and 120, has been seen,
    // which proves that frames are live and that they wrap through the folder.
    EXPECT_TRUE(WaitFor([&] {
        seen.insert(ViewLevel(sight));
        return seen.count(40) && seen.count(80) && seen.count(120);
    }));
    sight->StopCamera(true);
    EXPECT_FALSE(sight->IsRunning());
    EXPECT_FALSE(sight->IsEditionLocked());
    const int level = ViewLevel(sight);
    // Pending events are processed after the stop; any frame still queued would change the level
    // here.
    QCoreApplication::processEvents();
    EXPECT_EQ(ViewLevel(sight), level) << "no frame after the stop";
}

// The clarity curve over the view samples through a monitor run only, and the main window's
// once-a-second step shows its value in pane 5 only while it shows; pane 4 follows the camera.
TEST_F(SightFrameTest, ClarityCurveSamplesThroughAMonitorRunAndFeedsPaneFive)
{
    // a board of 4-pixel squares: a sharp image whatever its place in the folder
    QDir(m_folder.Path()).mkpath(QStringLiteral("board"));
    // A 32x24 colour image that starts black; the loops below whiten alternate 4x4 squares.
    ImageHolder board = MakeFilled(RIT_RGB, 32, 24, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x / 4 + y / 4) % 2)
                std::memset(zkiGetData(board.get()) + zkiGetWidthStep(board.get()) * y + 3 * x, 255, 3);
    ASSERT_TRUE(zkSaveImage(board.get(), m_folder.Path(QStringLiteral("board/1.bmp")).toUtf8().constData()));
    int device = 0;
    CChildFrame* sight = OpenMockgrab(&device, FolderSource(QStringLiteral("board")));
    ASSERT_TRUE(sight);
    m_frame->MdiArea()->setActiveSubWindow(sight);
    // A higher frame rate lets the curve collect its two samples quickly during the monitor run.
    zcbSetParam(sight->GetCamera(), "framerate", 100);
    CClarityCtrl* curve = sight->GetClarityCtrl();
    ASSERT_TRUE(curve);
    EXPECT_TRUE(curve->isHidden());
    EXPECT_FALSE(sight->GetSightView()->IsClarityCtrlVisible());

    // The same command toggles the curve; this first call shows it.
    ASSERT_TRUE(sight->OnCmdMsg(32830));  // 显示清晰度曲线
    EXPECT_TRUE(sight->GetSightView()->IsClarityCtrlVisible());
    EXPECT_FALSE(curve->isHidden()) << "the switch shows the curve at once";
    EXPECT_EQ(curve->parentWidget(), sight->GetChildView()) << "the curve lies over the sight's view";
    // A manual grab and a tick while stopped must add no sample, since sampling is tied to a
    // monitor run.
    sight->OnGrabFrame();
    curve->OnTick();
    EXPECT_TRUE(curve->Values().empty()) << "no sampling before the run";

    // an inspection run does not start the curve
    ASSERT_NE(sight->StartCamera(2), 0);
    EXPECT_FALSE(curve->IsStarted());
    curve->OnTick();
    EXPECT_TRUE(curve->Values().empty());
    sight->StopCamera(false);

    // A start with mode 1 is the monitor run that starts sampling.
    ASSERT_NE(sight->StartCamera(1), 0);
    EXPECT_TRUE(curve->IsStarted());
    ASSERT_TRUE(WaitFor([&] { return curve->Values().size() >= 2; }));
    EXPECT_GT(curve->GetCurValue(), 0.0);

    // running with the curve shown: both panes follow
    m_frame->SetStatusText(4, QStringLiteral("-"));
    m_frame->SetStatusText(5, QStringLiteral("-"));
    m_frame->OnTimer();
    // The frame rate is printed with one decimal and the clarity with two, each read at the moment
    // of the timer step.
    EXPECT_EQ(m_frame->StatusText(4), QStringLiteral("帧率:%1").arg(zcbGetFrameRate(sight->GetCamera()), 0, 'f', 1));
    EXPECT_EQ(m_frame->StatusText(5), QStringLiteral("清晰度:%1").arg(curve->GetCurValue(), 0, 'f', 2));

    // the curve hidden: only pane 4 changes
    ASSERT_TRUE(sight->OnCmdMsg(32830));
    EXPECT_TRUE(curve->isHidden());
    m_frame->SetStatusText(4, QStringLiteral("-"));
    m_frame->SetStatusText(5, QStringLiteral("-"));
    m_frame->OnTimer();
    EXPECT_TRUE(m_frame->StatusText(4).startsWith(QStringLiteral("帧率:")));
    EXPECT_EQ(m_frame->StatusText(5), QStringLiteral("-"));
    // A third toggle shows the curve again before the stop, so the stop is checked with the curve
    // visible.
    ASSERT_TRUE(sight->OnCmdMsg(32830));

    sight->StopCamera(false);
    EXPECT_FALSE(curve->IsStarted());
    const std::size_t sampled = curve->Values().size();
    curve->OnTick();
    // Up to 250 ms of events are processed so that any late sampling would show up in the count.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 250);
    EXPECT_EQ(curve->Values().size(), sampled) << "no sampling after the stop";

    // a stopped sight leaves both panes as they are
    m_frame->SetStatusText(4, QStringLiteral("-"));
    // Pane 4 is already "-" and pane 5 still holds "-" from before, so an unchanged pair shows
    // that the stopped sight left both alone.
    m_frame->OnTimer();
    EXPECT_EQ(m_frame->StatusText(4), QStringLiteral("-"));
    EXPECT_EQ(m_frame->StatusText(5), QStringLiteral("-"));
}

// The 2D-scale window draws in the aligner colour, the hand-eye window its grid and region in the
// grid and ROI colours, each read from [APPEARANCE] at the command; an index outside the table is black.
TEST_F(SightFrameTest, CalibrationWindowsTakeTheAppearanceColours)
{
    int device = 0;
    CChildFrame* sight = OpenMockgrab(&device, FolderSource());
    ASSERT_TRUE(sight);
    sight->OnGrabFrame();
    struct Case {
        int aligner, grid, roi;
        QColor line, gridColor, region;
    };
    // The first case uses in-table indices; in the second, the grid index 20 and the ROI index 0
    // both give black.
    const Case cases[] = {
        {4, 3, 9, QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)},
        {13, 20, 0, QColor(255, 128, 128), QColor(0, 0, 0), QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        // The colours are written to the profile before each pair of commands, which shows they
        // are read at the command and not cached when the sight opened.
        ProfileWriteInt(QStringLiteral("APPEARANCE"), QStringLiteral("aligner_line_color"), c.aligner);
        ProfileWriteInt(QStringLiteral("APPEARANCE"), QStringLiteral("grid_line_color"), c.grid);
        ProfileWriteInt(QStringLiteral("APPEARANCE"), QStringLiteral("dynamic_roi_color"), c.roi);
        QColor line, grid, region;
        // The handler records whichever colour properties a dialog carries and rejects it, so each
        // command returns without blocking.
        ModalAnswer answer([&](QDialog* dialog) {
            if (dialog->property("lineColor").isValid())
                line = dialog->property("lineColor").value<QColor>();
            if (dialog->property("gridColor").isValid()) {
                grid = dialog->property("gridColor").value<QColor>();
                region = dialog->property("regionColor").value<QColor>();
            }
            dialog->reject();
        });
        ASSERT_TRUE(sight->OnCmdMsg(32829));  // 2D平面比例, stopped
        ASSERT_NE(sight->StartCamera(1), 0);
        // The hand-eye command is issued while running; the camera is stopped again before the
        // next case.
        ASSERT_TRUE(sight->OnCmdMsg(33369));  // 手眼标定(九点标定), live
        sight->StopCamera(false);
        // One answer per dialog: the scale window and the hand-eye window.
        ASSERT_EQ(answer.Answered(), 2);
        EXPECT_EQ(line, c.line) << c.aligner;
        EXPECT_EQ(grid, c.gridColor) << c.grid;
        EXPECT_EQ(region, c.region) << c.roi;
    }
}

TEST_F(SightFrameTest, EndOfAVideoStopsTheRun)
{
    const QString clip = m_folder.Path(QStringLiteral("clip.avi"));
    {
        // The clip holds 3 frames at 100 frames per second, so a run reaches its end quickly.
        cv::VideoWriter writer(clip.toStdString(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 100.0, cv::Size(32, 24));
        for (int i = 0; i < 3; ++i)
            writer.write(cv::Mat(24, 32, CV_8UC3, cv::Scalar::all(60)));
    }
    int device = 0;
    CChildFrame* sight = nullptr;
    ASSERT_TRUE(m_app->OpenCameraSight(QStringLiteral("Reelgrab"), 9999, &device, &sight, clip.toUtf8().constData()));
    int stops = 0;
    // The slot counts run-stop requests raised when the video ends.
    QObject::connect(sight, &CChildFrame::RunStopRequested, [&] { ++stops; });
    // RunState is set to 1 so that its return to 0 can only come from the main frame's stop
    // handling.
    RunState = 1;
    ASSERT_NE(sight->StartCamera(1), 0);
    EXPECT_TRUE(WaitFor([&] { return stops > 0; }));
    EXPECT_EQ(RunState.load(), 0) << "the main frame's run stop ran";
    // The stop is still called to end the sight's own run after the request.
    sight->StopCamera(false);
}

TEST_F(SightFrameTest, GrabAndTriggeredShotFollowTheRunMode)
{
    // HOME is saved here and put back before the final checks; the documents folder resolves under
    // the redirected HOME.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", m_folder.Path().toUtf8());  // the documents folder lies under it
    int device = 0;
    CChildFrame* sight = OpenMockgrab(&device, FolderSource());
    ASSERT_TRUE(sight);
    EXPECT_TRUE(sight->CanGrabFrame());
    ASSERT_TRUE(m_frame->ExecuteCommand(32837));  // "抓取帧" reaches the active sight
    // A grab while stopped shows the folder's first image, level 40.
    EXPECT_EQ(ViewLevel(sight), 40) << "stopped: one still capture is shown";

    ASSERT_NE(sight->StartCamera(2), 0);  // a Mockgrab inspection start is triggered
    EXPECT_FALSE(sight->CanGrabFrame());
    const ImageHolder copy = MakeFilled(RIT_GRAY, 1, 1, 0);
    std::vector<int> shots;
    // Each shot advances the folder by one image, and the copy is reshaped from 1x1 to the
    // 16-pixel-wide frame.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(sight->TriggerShot(copy.get()));
        shots.push_back(FirstByte(copy.get()));
    }
    EXPECT_EQ(shots, (std::vector<int>{40, 80})) << "the start reopens the folder at its first image";
    EXPECT_EQ(zkiGetWidth(copy.get()), 16);
    EXPECT_EQ(ViewLevel(sight), 40) << "the shot does not feed the view";
    // A grab during an inspection run must write no file into Documents.
    sight->OnGrabFrame();
    const QDir documents(m_folder.Path(QStringLiteral("Documents")));
    EXPECT_TRUE(documents.entryList(QDir::Files).isEmpty()) << "nothing is grabbed during an inspection run";
    sight->StopCamera(false);

    ASSERT_NE(sight->StartCamera(1), 0);
    // A grab during a monitor run saves one image to Documents and one thumbnail to tmp named
    // after sight1.
    sight->OnGrabFrame();
    sight->StopCamera(false);
    qputenv("HOME", home);
    EXPECT_EQ(documents.entryList({QStringLiteral("zol*.bmp")}, QDir::Files).size(), 1);
    const QDir tmp(m_folder.Path(QStringLiteral("tmp")));
    EXPECT_EQ(tmp.entryList({QStringLiteral("__sight1_*.bm_")}, QDir::Files).size(), 1) << "the thumbnail";
}

TEST_F(SightFrameTest, SourceChangeReplacesTheCameraOnlyWhenTheNewOneOpens)
{
    WriteFolder(QStringLiteral("wide"), 20, 10);
    int device = 0;
    CChildFrame* sight = OpenMockgrab(&device, FolderSource());
    ASSERT_TRUE(sight);
    const ZcbCamera before = sight->GetCamera();
    // A bare path to a missing folder does not open, so the old camera handle and the 16-pixel
    // image are kept.
    sight->ChangeSource(m_folder.Path(QStringLiteral("missing")));
    EXPECT_EQ(sight->GetCamera(), before);
    EXPECT_EQ(sight->Image().Width(), 16);

    // A source that opens replaces the camera handle, the stored source string, the image size and
    // the canvas width together.
    sight->ChangeSource(FolderSource(QStringLiteral("wide")));
    EXPECT_NE(sight->GetCamera(), before);
    EXPECT_EQ(sight->GetSourceString(), FolderSource(QStringLiteral("wide")));
    EXPECT_EQ(sight->Image().Width(), 20);
    EXPECT_EQ(sight->GetSightView()->GetCanvasWidth(), 20);
    sight->OnGrabFrame();
    // The wide folder's first image also has level 40, written by WriteFolder.
    EXPECT_EQ(ViewLevel(sight), 40) << "frames come from the new camera";
}

TEST_F(SightFrameTest, CursorPixelsReachTheStatusPanes)
{
    // The low word 0xFFFF read as signed gives x = -1, and the high word gives y = 5; the colour
    // value 0xFF8000 is shown as red 255, green 128, blue 0.
    SendAppMessage(m_frame.get(), MsgCursorPixel, 0x0005FFFF, 0xFF8000);
    EXPECT_EQ(m_frame->StatusText(1), QStringLiteral("坐标:-1,5")) << "the low word is a signed x";
    EXPECT_EQ(m_frame->StatusText(3), QStringLiteral("颜色:255,128,0(151)"));

    int device = 0;
    CChildFrame* sight = OpenMockgrab(&device, FolderSource());
    ASSERT_TRUE(sight);
    sight->OnGrabFrame();
    const CCanvasWidget* canvas = sight->GetChildView()->GetCanvasWindow();
    ZkInputEvent move;
    // The move is at the canvas centre, and since every pixel of the grabbed image is 40, any
    // position gives 40,40,40.
    move.x = canvas->width() / 2;
    move.y = canvas->height() / 2;
    int result = 0;
    sight->GetSightView()->MsgProc(move, &result);
    // The colour pane is polled rather than checked at once, because the tests do not show it
    // updated before MsgProc returns.
    EXPECT_TRUE(WaitFor([&] { return m_frame->StatusText(3) == QStringLiteral("颜色:40,40,40(40)"); }));
    EXPECT_TRUE(m_frame->StatusText(1).startsWith(QStringLiteral("坐标:")));
}

// An empty subclass that groups the start-up tests under their own name while reusing the fixture.
class StartupSightsTest : public SightFrameTest {};

TEST_F(StartupSightsTest, WithoutTheCameraListOneFolderSightWithItsFirstFrame)
{
    // No plorin.ini is written here, so start-up goes straight to the default folder sight without
    // reading the camera list.
    m_frame->CreateStartupCameraSights(0);
    ASSERT_EQ(m_app->GetSightCount(), 1);
    CChildFrame* sight = m_app->GetSight(0);
    EXPECT_EQ(sight->GetModuleName(), QStringLiteral("Mockgrab"));
    EXPECT_EQ(sight->GetSourceString(), FolderSource());
    EXPECT_EQ(ViewLevel(sight), 40);
    EXPECT_TRUE(m_seams.boxes.asked.empty());
    EXPECT_TRUE(ProjectOpen);
    EXPECT_FALSE(ProjectModified);
}

TEST_F(StartupSightsTest, AnEmptyCameraListGivesTheNoticeAndTheFolderSight)
{
    // Automatic creation is switched on, but the list holds only comment lines, so no row names a
    // module.
    m_folder.Write(QStringLiteral("plorin.ini"), "[SIGHT]\r\nauto_create_camera_sight=1\r\n");
    m_folder.Write(QStringLiteral("cameras/profile.cam"), "# only comments\r\n#\r\n");
    m_frame->CreateStartupCameraSights(0);
    // Exactly one notice is shown before the folder sight is opened.
    ASSERT_EQ(m_seams.boxes.asked.size(), 1u);
    EXPECT_EQ(m_seams.boxes.asked[0].caption, QStringLiteral("温馨提示"));
    EXPECT_TRUE(m_seams.boxes.asked[0].text.startsWith(QStringLiteral("没有探测到在线摄像头")));
    ASSERT_EQ(m_app->GetSightCount(), 1);
    EXPECT_EQ(ViewLevel(m_app->GetSight(0)), 40);
    EXPECT_TRUE(ProjectOpen);
}

TEST_F(StartupSightsTest, AFolderOfUnreadableImagesOpensNoSightAndSaysWhichFolder)
{
    const QString folder = m_folder.Path(QStringLiteral("resource/defacam"));
    // The default folder is replaced by one file that is not an image, so the folder sight cannot
    // produce a frame.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    m_folder.Write(QStringLiteral("resource/defacam/1.bmp"), "not a picture");
    m_frame->CreateStartupCameraSights(0);
    EXPECT_EQ(m_app->GetSightCount(), 0);
    const LogPageModel* log = m_frame->OutputPane()->LogPage()->Lines();
    // The log is polled until exactly one line names the folder, and all lines are printed if the
    // wait fails.
    EXPECT_TRUE(WaitFor([&] { return log->Lines().filter(folder).size() == 1; })) << log->Lines().join('\n').toStdString();
}

// Without hardware no listed module opens a device: each row fails silently (a module that loads
// but offers no device, an unknown module, a device that does not open), then the notice comes once.
TEST_F(StartupSightsTest, ListedModulesThatOpenNothingAreTriedSilently)
{
    m_folder.Write(QStringLiteral("plorin.ini"), "[SIGHT]\r\nauto_create_camera_sight=1\r\n");
    // The header row is a comment; rows 1 to 3 fail in different ways, and row 4 is skipped.
    const std::string rows = "#字段：序号;库名称;模块描述;型号;接口类型;分辨率;颜色;\r\n"
                             "1;Smartgrab;智能相机;未知;5;未知;未知;\r\n"
                             "2;Nosuchgrab;x;m;0;\r\n"
                             "3;Mockgrab;虚拟;m;5;\r\n"  // one device, which needs a source to open
                             "4;Netgrab;;m;5;\r\n";      // field 3 empty: skipped
    // The list is written in GBK, so the UTF-8 literal is converted before writing.
    m_folder.Write(QStringLiteral("cameras/profile.cam"), QByteArray::fromStdString(TextCodec::Utf8ToGbk(rows)));
    m_frame->CreateStartupCameraSights(0);
    ASSERT_EQ(m_seams.boxes.asked.size(), 1u);
    EXPECT_EQ(m_seams.boxes.asked[0].caption, QStringLiteral("温馨提示"));
    ASSERT_EQ(m_app->GetSightCount(), 1);
    CChildFrame* sight = m_app->GetSight(0);
    EXPECT_EQ(sight->GetSourceString(), FolderSource());
    // The folder fallback keeps the index of the Mockgrab row that led to it, which is 3.
    EXPECT_EQ(sight->GetProfileIndex(), 3) << "the Mockgrab row of the list";
    EXPECT_EQ(ViewLevel(sight), 40);
    EXPECT_TRUE(ProjectOpen);
    EXPECT_FALSE(ProjectModified);
}

// The modules of the list are tried in order until one opens a sight; a module adds at most 12.
TEST_F(StartupSightsTest, TheFirstModuleWithDevicesOpensAtMostTwelve)
{
    // Three modules with 0, 2 and 15 devices are registered for the whole test, so each case's
    // list can name any of them.
    const ScopedListedModule none("Nonegrab", 0), two("Pairgrab", 2), fifteen("Manygrab", 15);
    struct Case {
        const char* rows;
        const char* module;
        int profileIndex;
        int sights;
    };
    const Case cases[] = {
        {"1;Manygrab;十五台;m;0;\r\n2;Pairgrab;两台;m;0;\r\n", "Manygrab", 1, 12},
        {"1;Nonegrab;没有设备;m;0;\r\n2;Pairgrab;两台;m;0;\r\n3;Manygrab;十五台;m;0;\r\n", "Pairgrab", 2, 2},
    };
    for (const Case& c : cases) {
        m_folder.Write(QStringLiteral("plorin.ini"), "[SIGHT]\r\nauto_create_camera_sight=1\r\n");
        m_folder.Write(QStringLiteral("cameras/profile.cam"), QByteArray::fromStdString(TextCodec::Utf8ToGbk(c.rows)));
        m_frame->CreateStartupCameraSights(0);
        EXPECT_TRUE(m_seams.boxes.asked.empty()) << c.module << ": no notice, and a module without devices is silent";
        ASSERT_EQ(m_app->GetSightCount(), c.sights) << c.module;
        for (int i = 0; i < c.sights; ++i) {
            CChildFrame* sight = m_app->GetSight(i);
            EXPECT_EQ(sight->GetModuleName(), QString::fromLatin1(c.module));
            // Devices are taken in order from 0, and every sight keeps the list row of its module.
            EXPECT_EQ(sight->GetDeviceIndex(), i);
            EXPECT_EQ(sight->GetProfileIndex(), c.profileIndex);
        }
        EXPECT_TRUE(ProjectOpen);
        EXPECT_FALSE(ProjectModified);
        // Sights and recorded questions are cleared so that the next case starts empty.
        m_app->CloseAllSights();
        m_seams.boxes.asked.clear();
    }
}

TEST_F(SightFrameTest, NewImageSightTakesTheNextFreeIndexAndASavedSource)
{
    int device = 0;
    ASSERT_TRUE(OpenMockgrab(&device, FolderSource()));
    // The device is not reset between opens, so the two sights take devices 0 and 1.
    ASSERT_TRUE(OpenMockgrab(&device, FolderSource()));
    const ImageHolder image = MakeFilled(RIT_RGB, 24, 18, 90);
    // The image pointer travels as the message's first parameter; the sight built from it takes
    // the next free device, 2.
    SendAppMessage(m_frame.get(), MsgNewImageSight, reinterpret_cast<std::intptr_t>(image.get()), 0);
    ASSERT_EQ(m_app->GetSightCount(), 3);
    CChildFrame* sight = m_app->GetSight(2);
    EXPECT_EQ(sight->GetDeviceIndex(), 2);
    EXPECT_EQ(ViewLevel(sight), 90);
    // The new sight's source is a bitmap saved in tmp whose name starts with the module name.
    const QStringList saved = QDir(m_folder.Path(QStringLiteral("tmp"))).entryList({QStringLiteral("Mockgrab*.bmp")});
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(m_frame->StatusText(2), QStringLiteral("分辨率:24x18"));
}

}  // namespace
