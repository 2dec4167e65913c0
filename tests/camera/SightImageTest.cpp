// The sight image: which frames it takes, rot90 and force grey, and shots and captures of a Mockgrab camera.
#include "CameraTestSupport.h"
#include "SightImage.h"

#include "CWindowDelegate.h"
#include "ZcbCameraPtr.h"
#include "ZkImageOps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(ZkImage image)
{
    // Exactly zkiGetSize bytes are copied, padding included, so comparisons cover every row.
    return std::vector<std::uint8_t>(zkiGetData(image), zkiGetData(image) + zkiGetSize(image));
}

std::vector<std::uint8_t> Ramp(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    // Values count up from 1 and wrap past 255 because the element type is uint8; for 24 bytes
    // they are 1 to 24, each distinct, so a misplaced byte shows.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

TEST(SightImage, TakesFramesOfItsLayoutAndFeedsTheView)
{
    SightImage sight;
    ASSERT_TRUE(sight.Reset(RIT_GRAY, 5, 3));
    ASSERT_EQ(sight.FrameBytes(), 24u);  // rows padded to 8 bytes
    CWindowDelegate view;
    const std::vector<std::uint8_t> frame = Ramp(24);

    // A frame of exactly FrameBytes bytes is accepted, written into the sight's image, and passed
    // to the view.
    ASSERT_TRUE(sight.TakeFrame(frame.data(), 24, &view));
    EXPECT_EQ(Bytes(view.GetCurFrame()), frame);
    ImageHolder copy(sight.Clone());
    EXPECT_EQ(Bytes(copy.get()), frame);

    const std::vector<std::uint8_t> other(25, 7);
    // Sizes one below, one above and zero are all rejected, as is a null pointer below.
    for (int size : {23, 25, 0})
        EXPECT_FALSE(sight.TakeFrame(other.data(), size, &view)) << size;
    EXPECT_FALSE(sight.TakeFrame(nullptr, 24, &view));
    copy.reset(sight.Clone());
    EXPECT_EQ(Bytes(copy.get()), frame) << "a dropped frame changes nothing";
}

TEST(SightImage, RefusesSizesThatAreNotPositive)
{
    SightImage sight;
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-3, 4}})
        EXPECT_FALSE(sight.Reset(RIT_GRAY, w, h));
    // After every failed Reset the defaults remain: 320x240 RGB.
    EXPECT_EQ(sight.Width(), 320);
    EXPECT_EQ(sight.Height(), 240);
    EXPECT_EQ(sight.Type(), RIT_RGB);
}

TEST(SightImage, Rot90TurnsCameraFramesAndADroppedFrameKeepsSightOrientation)
{
    SightImage sight;
    // Rot90 is set before Reset, so Reset's size is the sight's turned size and frames arrive in
    // camera orientation.
    sight.SetRot90(true);
    ASSERT_TRUE(sight.Reset(RIT_GRAY, 2, 4));  // the camera delivers 4 x 2
    ASSERT_EQ(sight.FrameBytes(), 8u);
    const std::vector<std::uint8_t> frame = Ramp(8);
    ASSERT_TRUE(sight.TakeFrame(frame.data(), 8, nullptr));

    // The expected image is the same bytes as a 4x2 camera frame turned with zkRotate direction 1,
    // which is how the result is compared.
    ImageHolder expected(zkCreateImage(RIT_GRAY, 4, 2));
    std::copy(frame.begin(), frame.end(), zkiGetData(expected.get()));
    zkRotate(expected.get(), 1);
    ImageHolder copy(sight.Clone());
    EXPECT_EQ(zkiGetWidth(copy.get()), 2);
    EXPECT_EQ(Bytes(copy.get()), Bytes(expected.get()));

    // A frame of the wrong size is dropped, and the stored image keeps its 2-wide sight
    // orientation and content.
    EXPECT_FALSE(sight.TakeFrame(frame.data(), 7, nullptr));
    copy.reset(sight.Clone());
    EXPECT_EQ(zkiGetWidth(copy.get()), 2);
    EXPECT_EQ(Bytes(copy.get()), Bytes(expected.get()));
}

TEST(SightImage, ForceGreyKeepsTheColourTypeWithGreyPixels)
{
    SightImage sight;
    sight.SetForceGrey(true);
    ASSERT_TRUE(sight.Reset(RIT_RGB, 4, 2));
    std::vector<std::uint8_t> frame(sight.FrameBytes(), 0);
    // Every third byte, starting at index 2, is set to 255 and the other two channels are left at
    // 0.
    for (std::size_t i = 2; i < frame.size(); i += 3)
        frame[i] = 255;  // pure red
    ASSERT_TRUE(sight.TakeFrame(frame.data(), static_cast<int>(frame.size()), nullptr));
    ImageHolder copy(sight.Clone());
    ASSERT_EQ(zkiGetImageType(copy.get()), RIT_RGB);
    const std::uint8_t* p = zkiGetData(copy.get());
    // The type stays RGB, but all three channels are equal and strictly between 0 and 255, so the
    // colour became a grey level.
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_GT(p[0], 0);
    EXPECT_LT(p[0], 255);
}

// A Mockgrab camera over three 8 x 6 grey images of the values 10, 20 and 30 (natural file order).
class MockgrabSightImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFilled(m_folder.Path(QStringLiteral("resource/defacam/1.bmp")), RIT_GRAY, 8, 6, 10);
        WriteFilled(m_folder.Path(QStringLiteral("resource/defacam/2.bmp")), RIT_GRAY, 8, 6, 20);
        // The files are named 1, 2 and 10; in natural order 10 comes last, giving 10, 20, 30,
        // where a plain lexical order would give 10, 30, 20.
        WriteFilled(m_folder.Path(QStringLiteral("resource/defacam/10.bmp")), RIT_GRAY, 8, 6, 30);
        const QString source = QStringLiteral("path::") + m_folder.Path(QStringLiteral("resource/defacam"));
        // The camera opens over the folder as a sight camera, using the same "path::" source form.
        m_camera = ZcbCreateCamera("cameras/Mockgrab", source.toUtf8().constData(), ZCB_CREATE_SIGHT);
        ASSERT_TRUE(m_camera);
        ASSERT_TRUE(zcbOpen(m_camera.get(), 0, nullptr));
        int depth = 0;
        ASSERT_TRUE(zcbGetParam(m_camera.get(), "PixelDepth", &depth));
        // A depth of 8 confirms that the module reads the grey bitmaps as single-channel frames.
        ASSERT_EQ(depth, 8);
    }

    ProgramFolder m_folder;
    ZcbCameraPtr m_camera;
};

TEST_F(MockgrabSightImage, CaptureStepsThroughTheFolderAndFeedsTheView)
{
    SightImage sight;
    ASSERT_TRUE(sight.Reset(RIT_GRAY, 8, 6));
    CWindowDelegate view;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(sight.Capture(m_camera.get(), &view));
        seen.push_back(FirstByte(view.GetCurFrame()));
    }
    // The fourth capture wraps back to the folder's first image.
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 10}));
}

TEST_F(MockgrabSightImage, TriggeredShotsFillTheImageAndTheCopy)
{
    SightImage sight;
    sight.SetRot90(true);
    ASSERT_TRUE(sight.Reset(RIT_GRAY, 6, 8));
    // Before a triggered start the shot fails, and the image keeps its 6-pixel width.
    EXPECT_FALSE(sight.TriggerShot(m_camera.get(), nullptr)) << "not started triggered";
    EXPECT_EQ(sight.Width(), 6);

    // Trigger type 0 and start mode 1 make up the triggered start that TriggerShot needs here.
    ASSERT_TRUE(zcbSetTriggerType(m_camera.get(), 0));
    ASSERT_TRUE(zcbStart(m_camera.get(), 1));
    ImageHolder copy(zkCreateImage(RIT_GRAY, 1, 1));
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(sight.TriggerShot(m_camera.get(), copy.get()));
        ImageHolder own(sight.Clone());
        EXPECT_EQ(Bytes(own.get()), Bytes(copy.get()));
        seen.push_back(FirstByte(copy.get()));
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30}));
    // The camera's 8x6 frame is turned to the sight's 6x8, so the copy, which began at 1x1, ends 6
    // wide.
    EXPECT_EQ(zkiGetWidth(copy.get()), 6) << "the shot is turned into sight orientation";
    zcbStop(m_camera.get());
}

// Frames arrive on the camera thread while another thread copies the image: every copy is one
// whole frame, never parts of two.
TEST_F(MockgrabSightImage, FreeRunningFramesAreNeverTornForReaders)
{
    struct Sink {
        SightImage image;
        CWindowDelegate view;
        std::mutex mutex;  // guards frames
        std::condition_variable arrived;
        int frames = 0;
        // Runs on the camera thread; only frames that TakeFrame accepts are counted, and the count
        // is updated under the mutex before waiters are woken.
        static void OnFrame(const void* data, int size, double, void* user)
        {
            auto* self = static_cast<Sink*>(user);
            if (!self->image.TakeFrame(data, size, &self->view))
                return;
            std::lock_guard<std::mutex> lock(self->mutex);
            ++self->frames;
            self->arrived.notify_all();
        }
    } sink;
    ASSERT_TRUE(sink.image.Reset(RIT_GRAY, 8, 6));
    zcbSetParam(m_camera.get(), "framerate", 600);
    zcbSetUserData(m_camera.get(), &sink);
    zcbSetFrameArrivalCallback(m_camera.get(), &Sink::OnFrame);
    ASSERT_TRUE(zcbStart(m_camera.get(), 0));

    ImageHolder copy(zkCreateImage(RIT_GRAY, 1, 1));
    bool whole = true;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(sink.mutex);
            // The loop ends once 30 frames have arrived, so copies are taken while frames keep
            // coming in.
            if (sink.frames >= 30)
                break;
            // The predicate holds after the first frame, so later waits return at once and the
            // loop copies back to back; the ten-second limit fails the test if no frame ever
            // arrives.
            ASSERT_TRUE(sink.arrived.wait_for(lock, std::chrono::seconds(10), [&] { return sink.frames > 0; }));
        }
        ASSERT_TRUE(sink.image.CopyTo(copy.get()));
        const std::vector<std::uint8_t> bytes = Bytes(copy.get());
        // Every frame is uniform, so a copy holding bytes of two different values would be a mix
        // of two frames.
        whole = whole && std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == bytes[0]; });
    }
    ASSERT_TRUE(zcbStop(m_camera.get()));
    EXPECT_TRUE(whole);
    const int value = FirstByte(sink.view.GetCurFrame());
    // The last frame shown by the view must be one of the three folder values.
    EXPECT_TRUE(value == 10 || value == 20 || value == 30) << value;
}

}  // namespace
