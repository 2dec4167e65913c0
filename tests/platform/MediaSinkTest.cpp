// The AVI file sink against a real decoder (OpenCV's FFmpeg back end): segments by sample time, the
// fitted frame on black, and a file-size limit that ends a recording with a readable file.
#include "CMediaSink.h"

#include <opencv2/videoio.hpp>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The test reads these after WaitUntilIdle; atomics keep the reads well defined if the callbacks
// run on another thread.
struct Events {
    std::atomic<int> completed{0};
    std::atomic<int> error{0};
};

// Keeps only the most recent error code.
void OnError(void*, int code, void* user) { static_cast<Events*>(user)->error = code; }
void OnEvent(void*, int code, void* user)
{
    // Only segment-complete events are counted.
    if (code == CMediaSink::kSegmentComplete)
        ++static_cast<Events*>(user)->completed;
}

// A grey sample of one level, or a colour one whose left half is `level` and right half white.
MqSample* MakeSample(int width, int height, int bitCount, int level, double timestamp)
{
    MqVideoDesc desc;
    ResetVideoDescEx(&desc, 0x8018, width, height, 400000, bitCount);
    std::string bytes(static_cast<std::size_t>(desc.dataSize), static_cast<char>(level));
    MqSample* sample = mqCreateSample(&desc, sizeof desc, bytes.data(), desc.dataSize);
    // The sample timestamp, in seconds, is what the segment tests follow.
    mqSetSampleOptions(sample, timestamp, nullptr, nullptr);
    return sample;
}

struct VideoInfo {
    int frames = 0;
    int width = 0;
    int height = 0;
    double seconds = 0.0;
    cv::Mat last;
};

// Reads every frame, keeping a copy of the last. seconds is frames / fps, or 0 when no rate is
// reported; a file that will not open yields all zeros.
VideoInfo ReadVideo(const std::string& path)
{
    VideoInfo info;
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    if (!capture.isOpened())
        return info;
    const double fps = capture.get(cv::CAP_PROP_FPS);
    cv::Mat frame;
    while (capture.read(frame)) {
        ++info.frames;
        info.width = frame.cols;
        info.height = frame.rows;
        frame.copyTo(info.last);
    }
    info.seconds = fps > 0 ? info.frames / fps : 0.0;
    return info;
}

class MediaSinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory name includes the process id and test name, so separate runs and tests
        // never share files.
        m_dir = std::filesystem::temp_directory_path() /
                ("mediasink-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        // The handlers get &m_events as their user pointer. m_events is declared before m_sink, so
        // the sink is destroyed first and never calls into freed events.
        m_sink.SetExceptionHandler(&OnError, &OnEvent, &m_events);
    }
    void TearDown() override
    {
        // Stop runs before the directory is removed, so no file is still being written.
        m_sink.Stop();
        std::filesystem::remove_all(m_dir);
    }
    std::string File(const std::string& name) const { return (m_dir / name).string(); }

    std::filesystem::path m_dir;
    Events m_events;
    CMediaSink m_sink;
};

TEST_F(MediaSinkTest, SegmentsFollowSampleTimeAtTheCameraRate)
{
    // 1-second segments at 10 frames a second.
    m_sink.SetDuration(1);
    m_sink.SetFrameRate(10);
    int segment = 0;
    ASSERT_EQ(m_sink.Play(File("rec.avi").c_str()), 0);
    for (int i = 0; i < 25; ++i) {
        // 10 frames a second for 2.5 s; a completed file is followed by the next, as the sight does
        ASSERT_TRUE(m_sink.Receive(MakeSample(64, 48, 24, 100, 0.1 * i)));
        ASSERT_TRUE(m_sink.WaitUntilIdle(5000));
        if (m_events.completed.load() > segment) {
            segment = m_events.completed.load();
            // Continue starts the next file, rec_1.avi, then rec_2.avi.
            ASSERT_EQ(m_sink.Continue(File("rec_" + std::to_string(segment) + ".avi").c_str()), 0);
        }
    }
    m_sink.Stop();
    // 2.5 s of samples in 1 s segments: completions at 1.0 and 2.0 s; the third file holds the
    // last 0.5 s.
    EXPECT_EQ(segment, 2);
    EXPECT_EQ(m_events.error.load(), 0);
    const char* const files[] = {"rec.avi", "rec_1.avi", "rec_2.avi"};
    const double seconds[] = {1.0, 1.0, 0.5};
    const int frames[] = {10, 10, 5};  // the frame that completes a file starts the next
    for (int i = 0; i < 3; ++i) {
        const VideoInfo video = ReadVideo(File(files[i]));
        EXPECT_EQ(video.frames, frames[i]) << files[i];
        // The output is 720 × 576 although samples are 64 × 48 and no SetImageSize is called.
        EXPECT_EQ(video.width, 720) << files[i];
        EXPECT_EQ(video.height, 576) << files[i];
        EXPECT_NEAR(video.seconds, seconds[i], 0.15) << files[i];
    }
}

TEST_F(MediaSinkTest, AGreySightKeepsItsAspectOnBlack)
{
    m_sink.SetImageSize(1280, 720);
    m_sink.SetFrameRate(5);
    ASSERT_EQ(m_sink.Play(File("grey.avi").c_str()), 0);
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(m_sink.Receive(MakeSample(64, 48, 8, 200, 0.2 * i)));
        ASSERT_TRUE(m_sink.WaitUntilIdle(5000));
    }
    m_sink.Stop();
    const VideoInfo video = ReadVideo(File("grey.avi"));
    ASSERT_EQ(video.width, 1280);
    ASSERT_EQ(video.height, 720);
    ASSERT_FALSE(video.last.empty());
    // 4:3 in 16:9: 960 x 720 in the middle, 160 black columns on each side
    EXPECT_LT(video.last.at<cv::Vec3b>(360, 60)[1], 40);
    EXPECT_LT(video.last.at<cv::Vec3b>(360, 1220)[1], 40);
    EXPECT_GT(video.last.at<cv::Vec3b>(360, 640)[1], 160);
    // x = 200 lies just inside the image band, which starts at column 160.
    EXPECT_GT(video.last.at<cv::Vec3b>(360, 200)[1], 160);
    MqSample* late = MakeSample(64, 48, 8, 200, 2.0);
    EXPECT_FALSE(m_sink.Receive(late)) << "stopped: the caller keeps the sample";
    mqDestroySample(late);
}

TEST_F(MediaSinkTest, AFileSizeLimitRaisesTheErrorAndLeavesAReadableFile)
{
    const std::string path = File("limited.avi");
    // Forking confines the file-size limit and the ignored SIGXFSZ to the child. The child leaves
    // through _exit, which skips the destructors and exit handlers of its copy of the test
    // process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        // 200 KiB, as both soft and hard limit.
        rlimit limit{200 * 1024, 200 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Events events;
        CMediaSink sink;
        sink.SetExceptionHandler(&OnError, &OnEvent, &events);
        sink.SetFrameRate(25);
        if (sink.Play(path.c_str()) != 0)
            ::_exit(2);
        // Stops at the first reported error, or after 400 frames.
        for (int i = 0; i < 400 && events.error.load() == 0; ++i) {
            // a moving pattern, so each frame costs bytes
            MqSample* sample = MakeSample(320, 240, 24, 0, 0.04 * i);
            for (std::size_t b = 0; b < sample->data.size(); ++b)
                sample->data[b] = static_cast<std::uint8_t>(((b / 3) % 320 + (b / 960) * 3 + i * 9) & 0xFF);
            // When Receive refuses a sample, the caller still owns it and destroys it.
            if (!sink.Receive(sample))
                mqDestroySample(sample);
            sink.WaitUntilIdle(5000);
        }
        sink.Stop();
        ::_exit(events.error.load() == -EFBIG ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the error handler heard EFBIG";
    const VideoInfo video = ReadVideo(path);
    EXPECT_GT(video.frames, 3) << "the file so far plays";
    // The file must stay within the 200 KiB limit.
    EXPECT_LE(std::filesystem::file_size(path), 200u * 1024u);
}

}  // namespace
