// Reelgrab on a small video written by the test: frames, the one end-of-source mark, rewinding.
#include "BridgeTestSupport.h"
#include "ZcbCameraPtr.h"

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include <fstream>

namespace {

constexpr const char* kModule = "cameras\\Reelgrab";
constexpr int kFrames = 5;

// Frame i is a flat grey of 40 * i + 20; MJPEG keeps flat levels within a few steps.
std::string WriteVideo(const TempDir& dir)
{
    // The five frames have grey levels 20, 60, 100, 140 and 180, which keeps neighbours 40 apart,
    // well beyond the tolerance of 4 used in the checks.
    const std::string path = dir.File("clip.avi");
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25.0, cv::Size(64, 48));
    for (int i = 0; i < kFrames; ++i)
        writer.write(cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(40 * i + 20)));
    return path;
}

// Byte 0 stands for the whole flat frame; -1 marks the empty end-of-source frame.
int Level(const FrameRecorder::Frame& frame) { return frame.bytes.empty() ? -1 : frame.bytes[0]; }

class ReelgrabClip : public ::testing::Test {
protected:
    // Each test gets a fresh clip and an opened camera. A failed ASSERT here skips the test body.
    void SetUp() override
    {
        m_path = WriteVideo(m_dir);
        m_camera = ZcbCreateCamera(kModule, m_path.c_str(), -1);
        ASSERT_TRUE(m_camera) << ZcbLastError().text;
        ASSERT_EQ(zcbOpen(m_camera.get(), 0, nullptr), 1) << ZcbLastError(m_camera.get()).text;
    }

    // Members are destroyed in reverse order, so the camera goes before the directory that holds
    // its file.
    TempDir m_dir;
    std::string m_path;
    ZcbCameraPtr m_camera;
};

}  // namespace

TEST_F(ReelgrabClip, FreeRunEndsWithOneEndMarkAndRestartsOnTheNextStart)
{
    EXPECT_EQ(zcbGetWidth(m_camera.get()), 64);
    EXPECT_FLOAT_EQ(zcbGetFrameRate(m_camera.get()), 25.0f);
    // The rate is raised from the file's 25 to 600 before start.
    ASSERT_EQ(zcbSetParam(m_camera.get(), "framerate", 600), 1);
    FrameRecorder recorder;
    recorder.Attach(m_camera.get());
    ASSERT_EQ(zcbStart(m_camera.get(), 0), 1);
    // kFrames + 1 = 6 callbacks means five images and one empty end mark. Waiting 100 ms for a
    // seventh proves that the mark is not repeated while the run stays started.
    ASSERT_TRUE(recorder.WaitFor(kFrames + 1));
    EXPECT_FALSE(recorder.WaitFor(kFrames + 2, std::chrono::milliseconds(100)));  // the mark comes once
    ASSERT_EQ(zcbStop(m_camera.get()), 1);

    const std::vector<FrameRecorder::Frame> frames = recorder.Frames();
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames + 1));
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(frames[i].bytes.size(), 64u * 48u * 3u);
        EXPECT_NEAR(Level(frames[i]), 40 * i + 20, 4) << "frame " << i;
    }
    EXPECT_TRUE(frames.back().bytes.empty());
    EXPECT_LT(frames.back().timestamp, 0.0);

    // A new start after the end rewinds the clip. Callback 6, the first of the second run, has the
    // first frame's level of 20.
    ASSERT_EQ(zcbStart(m_camera.get(), 0), 1);
    ASSERT_TRUE(recorder.WaitFor(kFrames + 2));
    ASSERT_EQ(zcbStop(m_camera.get()), 1);
    EXPECT_NEAR(Level(recorder.Frames()[kFrames + 1]), 20, 4);
}

TEST_F(ReelgrabClip, CaptureWhileStoppedWrapsAndTriggeredRunReportsTheEnd)
{
    // With the camera stopped, the sixth capture on a five-frame clip wraps back to frame 0, at
    // level 20.
    ZkImage image = zkCreateImage(RIT_RGB, 64, 48);
    std::vector<int> levels;
    for (int i = 0; i < kFrames + 1; ++i) {
        ASSERT_EQ(zcbCapture(m_camera.get(), image), 1);
        levels.push_back(zkiGetData(image)[0]);
    }
    EXPECT_NEAR(levels.back(), 20, 4);  // after the last frame comes the first

    // Closing and reopening rewinds the clip before the triggered run, so the five triggers use up
    // exactly the five frames.
    ASSERT_EQ(zcbClose(m_camera.get()), 1);
    ASSERT_EQ(zcbOpen(m_camera.get(), 0, nullptr), 1);
    FrameRecorder recorder;
    recorder.Attach(m_camera.get());
    // Start mode 1 is the triggered run. The sixth trigger fails with ZCB_E_END_OF_SOURCE, and
    // zcbShot still returns frame 4 at level 40 * 4 + 20 = 180.
    ASSERT_EQ(zcbStart(m_camera.get(), 1), 1);
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(zcbTrigger(m_camera.get(), 520), 1) << i;
    EXPECT_EQ(zcbTrigger(m_camera.get(), 520), 0);
    EXPECT_EQ(zcbGetLastError(m_camera.get()), ZCB_E_END_OF_SOURCE);
    ASSERT_EQ(zcbShot(m_camera.get(), image), 1);  // the last frame stays available
    EXPECT_NEAR(zkiGetData(image)[0], 40 * (kFrames - 1) + 20, 4);
    ASSERT_EQ(zcbStop(m_camera.get()), 1);
    EXPECT_TRUE(recorder.Frames().empty());  // no callback in triggered mode, not even the end mark
    zkDestroyImage(image);
}

TEST(Reelgrab, RefusesMissingAndUnreadableFiles)
{
    TempDir dir;
    // A missing file fails at creation, and the error is read through the null handle. A file that
    // exists but is no video passes creation and fails only at open.
    EXPECT_FALSE(ZcbCreateCamera(kModule, dir.File("none.avi").c_str(), -1));
    EXPECT_EQ(zcbGetLastError(nullptr), ZCB_E_SOURCE);
    EXPECT_FALSE(ZcbCreateCamera(kModule, dir.Path().c_str(), -1));  // a folder is no video

    std::ofstream(dir.File("fake.avi")) << "RIFF but not really";
    ZcbCameraPtr camera = ZcbCreateCamera(kModule, dir.File("fake.avi").c_str(), -1);
    ASSERT_TRUE(camera);
    EXPECT_EQ(zcbOpen(camera.get(), 0, nullptr), 0);
    EXPECT_EQ(zcbGetLastError(camera.get()), ZCB_E_SOURCE);
}
