// Recording a live sight: the record command through the routing, segment files on the sink's
// notice, a sink error, and a deleted sight, each leaving files a decoder reads back.
#include "CameraTestSupport.h"
#include "ProgramGlobalsReset.h"
#include "WaitForEvents.h"

#include "AppGlobals.h"
#include "AppMessages.h"
#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CQuelmarkApp.h"
#include "CSightView.h"
#include "RecordingPlan.h"
#include "SeamDoubles.h"
#include "Settings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include <atomic>

namespace {

// Shared between TickClock, which advances it, and the waits in RecordSomeFrames, which read it.
std::atomic<int> g_ticks{0};
double TickClock() { return 0.1 * ++g_ticks; }  // every recorded frame a tenth of a second later

int FramesIn(const QString& path)
{
    // Counts the frames that a decoder can actually read; a file that fails to open gives 0, so a
    // count above 0 shows the file plays.
    cv::VideoCapture capture(path.toStdString(), cv::CAP_FFMPEG);
    int frames = 0;
    cv::Mat frame;
    while (capture.isOpened() && capture.read(frame))
        ++frames;
    return frames;
}

TEST(RecordingPlan, SegmentsNamesAndSizes)
{
    // The first argument is the total recording time in hours and the last is the segment length
    // in minutes. 24 hours is 1440 minutes, and completed × 55 stays below 1440 up to completed =
    // 26, so 27 files result.
    int files = 1;  // the chosen file
    for (int completed = 1; StartsNextSegment(24.0, completed, 55); ++completed)
        ++files;
    EXPECT_EQ(files, 27) << "the file and _1 to _26";
    // The segment minutes are clamped at both ends: 0 becomes 1 minute and 500 becomes 150
    // minutes.
    EXPECT_EQ(SegmentSeconds(0), 60);
    EXPECT_EQ(SegmentSeconds(500), 150 * 60);
    // With 1-minute segments the 1440th completed segment ends the recording, while the 1439th
    // still starts another.
    EXPECT_FALSE(StartsNextSegment(24.0, 1440, 0)) << "0 minutes counts as the clamped 1";
    EXPECT_TRUE(StartsNextSegment(24.0, 1439, 0));
    EXPECT_EQ(RecordFrameSize(5), QSize(720, 576));
    EXPECT_EQ(RecordFrameSize(2), QSize(1920, 1080));
    // Segment n inserts _n before the suffix, and WithAviSuffix keeps an existing .avi whatever
    // its case.
    EXPECT_EQ(SegmentPath(QStringLiteral("/v/rec.avi"), 3), QStringLiteral("/v/rec_3.avi"));
    EXPECT_EQ(WithAviSuffix(QStringLiteral("/v/rec")), QStringLiteral("/v/rec.avi"));
    EXPECT_EQ(WithAviSuffix(QStringLiteral("/v/rec.AVI")), QStringLiteral("/v/rec.AVI"));
}

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramGlobals();
        // The clock is replaced, so recorded timestamps advance 0.1 per call regardless of real
        // time.
        SetAvClock(&TickClock);
        QDir(m_folder.Path()).mkpath(QStringLiteral("images"));
        // Three 64x48 images with fill values 60, 120 and 180 are served by Mockgrab through the
        // "path::" source below.
        for (int i = 1; i <= 3; ++i)
            WriteFilled(m_folder.Path(QStringLiteral("images/%1.bmp").arg(i)), RIT_RGB, 64, 48, 60 * i);
        m_app = CQuelmarkApp::Instance();
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
        int device = 0;
        const QByteArray source = (QStringLiteral("path::") + m_folder.Path(QStringLiteral("images"))).toUtf8();
        ASSERT_TRUE(m_app->OpenCameraSight(QStringLiteral("Mockgrab"), 9999, &device, &m_sight, source.constData()));
        // A high frame rate makes frames, and so clock ticks, arrive quickly.
        zcbSetParam(m_sight->GetCamera(), "framerate", 100);
    }
    void TearDown() override
    {
        m_app->CloseAllSights();
        m_frame.reset();
        SetAvClock(nullptr);
    }
    bool StartRecording(const QString& name)
    {
        // Queues the path that the save-dialog double will answer with; the record command then
        // toggles recording on.
        m_seams.files.answers.push_back({m_folder.Path(name), QString()});
        m_frame->ExecuteCommand(32828);
        return m_sight->IsRecording();
    }
    bool RecordSomeFrames()
    {
        // Succeeds once the clock has been read five more times after the call.
        const int from = g_ticks.load();
        return WaitFor([&] { return g_ticks.load() >= from + 5; });
    }

    ScopedSeamDoubles m_seams;
    ProgramFolder m_folder;
    CQuelmarkApp* m_app = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
    CChildFrame* m_sight = nullptr;
};

TEST_F(RecordingTest, TheCommandRecordsSegmentsAndStopsWithReadableFiles)
{
    // Before the camera starts, the command is disabled, and executing it asks for no file.
    m_frame->UpdateCommandUi();
    EXPECT_FALSE(m_frame->CommandAction(32828)->isEnabled()) << "stopped";
    m_frame->ExecuteCommand(32828);
    EXPECT_TRUE(m_seams.files.asked.empty());
    ASSERT_NE(m_sight->StartCamera(1), 0);
    m_frame->UpdateCommandUi();
    EXPECT_TRUE(m_frame->CommandAction(32828)->isEnabled());
    EXPECT_EQ(m_frame->CommandAction(32828)->text(), QStringLiteral("录制视频"));

    // The name "rec" has no suffix; the dialog's default suffix gives rec.avi, as VideoPath shows.
    ASSERT_TRUE(StartRecording(QStringLiteral("rec")));
    ASSERT_EQ(m_seams.files.asked.size(), 1u);
    EXPECT_EQ(m_seams.files.asked[0].defaultSuffix, QStringLiteral("avi"));
    EXPECT_EQ(m_sight->VideoPath(), m_folder.Path(QStringLiteral("rec.avi")));
    m_frame->UpdateCommandUi();
    EXPECT_EQ(m_frame->CommandAction(32828)->text(), QStringLiteral("停止录制"));
    ASSERT_TRUE(RecordSomeFrames());

    // A segment-complete notice opens rec_1.avi while the recording keeps going.
    PostAppMessage(m_sight, MsgMediaNotify, 0, CMediaSink::kSegmentComplete);  // the sink's notice
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(m_folder.Path(QStringLiteral("rec_1.avi"))); }));
    EXPECT_TRUE(m_sight->IsRecording());
    ASSERT_TRUE(RecordSomeFrames());
    m_frame->ExecuteCommand(32828);
    EXPECT_FALSE(m_sight->IsRecording());
    EXPECT_GT(FramesIn(m_folder.Path(QStringLiteral("rec.avi"))), 0);
    EXPECT_GT(FramesIn(m_folder.Path(QStringLiteral("rec_1.avi"))), 0);

    // a sink error ends the recording; the file so far plays
    ASSERT_TRUE(StartRecording(QStringLiteral("err.avi")));
    ASSERT_TRUE(RecordSomeFrames());
    // A notice with 1 and a negative value is treated as a sink error, which ends the recording.
    PostAppMessage(m_sight, MsgMediaNotify, 1, -27);
    ASSERT_TRUE(WaitFor([&] { return !m_sight->IsRecording(); }));
    EXPECT_GT(FramesIn(m_folder.Path(QStringLiteral("err.avi"))), 0);
}

TEST_F(RecordingTest, TheTotalTimeEndsTheRecordingAndAStopOrDeleteFinishesTheFile)
{
    // Segments are 1 minute and the total is 0.01 hours, which is 0.6 minutes, so the first
    // segment completing ends everything.
    m_folder.Write(QStringLiteral("plorin.ini"), "[SIGHT]\r\nvideo_file_duration=1\r\nmax_video_record_time=0.01\r\n");
    ASSERT_NE(m_sight->StartCamera(1), 0);
    ASSERT_TRUE(StartRecording(QStringLiteral("short.avi")));
    ASSERT_TRUE(RecordSomeFrames());
    PostAppMessage(m_sight, MsgMediaNotify, 0, CMediaSink::kSegmentComplete);
    ASSERT_TRUE(WaitFor([&] { return !m_sight->IsRecording(); })) << "0.6 minutes: the first segment is the last";
    EXPECT_FALSE(QFileInfo::exists(m_folder.Path(QStringLiteral("short_1.avi"))));

    ASSERT_TRUE(StartRecording(QStringLiteral("stopped.avi")));
    ASSERT_TRUE(RecordSomeFrames());
    m_sight->StopCamera(true);  // as a run stop does
    EXPECT_FALSE(m_sight->IsRecording());
    EXPECT_GT(FramesIn(m_folder.Path(QStringLiteral("stopped.avi"))), 0);

    ASSERT_NE(m_sight->StartCamera(1), 0);
    ASSERT_TRUE(StartRecording(QStringLiteral("deleted.avi")));
    ASSERT_TRUE(RecordSomeFrames());
    // Removing the sight while it records must still leave a finished, playable file.
    m_app->RemoveSight(m_sight, true);
    EXPECT_GT(FramesIn(m_folder.Path(QStringLiteral("deleted.avi"))), 0);
}

// The run's stop stops every sight's camera, and a camera's stop ends its recording first.
TEST_F(RecordingTest, StoppingTheRunEndsTheRecordingWithAFinishedFile)
{
    // With this setting the pixel bar is shown during the run and carries the recording text.
    ProfileWriteInt(QStringLiteral("SIGHT"), QStringLiteral("show_frame_info"), 2);
    // The run command is expected to succeed here with a project marked open.
    ProjectOpen = true;
    ASSERT_TRUE(m_frame->ExecuteCommand(32834));  // 监视运行
    ASSERT_TRUE(StartRecording(QStringLiteral("run.avi")));
    CSightView* view = m_sight->GetSightView();
    ASSERT_TRUE(view->IsPixelBarVisible());
    EXPECT_EQ(view->GetPixelBarText(), "正在录制...");
    ASSERT_TRUE(RecordSomeFrames());
    // Stopping the run ends the recording, hides the pixel bar and clears its text.
    ASSERT_TRUE(m_frame->ExecuteCommand(32836));  // 停止运行
    EXPECT_FALSE(m_sight->IsRecording());
    EXPECT_FALSE(m_sight->IsRunning());
    EXPECT_FALSE(view->IsPixelBarVisible());
    EXPECT_EQ(view->GetPixelBarText(), "");
    EXPECT_GT(FramesIn(m_folder.Path(QStringLiteral("run.avi"))), 0);
}

}  // namespace
