// Gigegrab against Aravis's fake GigE Vision camera, run as its own process on 127.0.0.1.
#include "FakeGigeCameraProcess.h"
#include "ZcbCameraPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr const char* kModule = "cameras/Gigegrab";

// Counts free-running frames and checks their size; flags any frame after the camera stopped.
struct Counter {
    std::mutex mutex;  // guards everything below
    std::condition_variable arrived;
    int frames = 0;
    int wrongSize = 0;
    int expectedSize = 0;
    bool stopped = false;
    int late = 0;

    // A frame with null data or a size other than expectedSize counts as wrong. A frame after
    // stopped was set counts as late. The timestamp is ignored.
    static void Callback(const void* data, int size, double, void* user)
    {
        auto* self = static_cast<Counter*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (!data || size != self->expectedSize)
            ++self->wrongSize;
        if (self->stopped)
            ++self->late;
        ++self->frames;
        self->arrived.notify_all();
    }
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Gives up after 10 seconds and returns whether the count was reached.
        return arrived.wait_for(lock, std::chrono::seconds(10), [&] { return frames >= count; });
    }
};

class FakeGigeCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FAKE_GV_CAMERA is fixed at build time; an empty path skips every test in this fixture.
        const std::string program = FAKE_GV_CAMERA;
        if (program.empty())
            GTEST_SKIP() << "arv-fake-gv-camera-0.8 is not installed";
        m_fake = std::make_unique<FakeGigeCameraProcess>(program);
        ASSERT_TRUE(m_fake->Started());
        m_camera = ZcbCreateCamera(kModule, nullptr, -1);
        ASSERT_TRUE(m_camera);
        // Open is only tried after discovery has answered, since opening device 0 needs the fake
        // camera to be listed.
        ASSERT_TRUE(FakeGigeCameraProcess::WaitForDiscovery(m_camera.get()))
            << "the fake camera did not answer discovery";
        ASSERT_EQ(zcbOpen(m_camera.get(), 0, nullptr), 1) << ZcbLastError(m_camera.get()).text;
    }

    void TearDown() override
    {
        m_camera.reset();  // before the fake camera goes
        m_fake.reset();
    }

    std::unique_ptr<FakeGigeCameraProcess> m_fake;
    ZcbCameraPtr m_camera;
};

}  // namespace

TEST_F(FakeGigeCamera, EnumeratesOpensAndStreamsFullFrames)
{
    char text[256];
    ASSERT_GT(zcbGetDeviceString(m_camera.get(), 0, text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("Aravis"), std::string::npos) << text;
    EXPECT_GT(zcbGetWidth(m_camera.get()), 0);
    int depth = 0;
    ASSERT_EQ(zcbGetParam(m_camera.get(), "PixelDepth", &depth), 1);
    EXPECT_EQ(depth, 8);
    ASSERT_EQ(zcbSetParam(m_camera.get(), "Flip", 2), 1);

    Counter counter;
    // One byte per pixel, matching the PixelDepth of 8 read above.
    counter.expectedSize = zcbGetWidth(m_camera.get()) * zcbGetHeight(m_camera.get());  // a multiple of 4 wide
    zcbSetUserData(m_camera.get(), &counter);
    zcbSetFrameArrivalCallback(m_camera.get(), &Counter::Callback);
    // Trigger type -1 with start mode 0 makes the camera run freely, delivering frames to the
    // callback.
    ASSERT_EQ(zcbSetTriggerType(m_camera.get(), -1), 1);
    ASSERT_EQ(zcbStart(m_camera.get(), 0), 1) << ZcbLastError(m_camera.get()).text;
    ASSERT_TRUE(counter.WaitFor(3));
    EXPECT_EQ(zcbSetParam(m_camera.get(), "width", 256), 0);  // no size change while started
    ASSERT_EQ(zcbStop(m_camera.get()), 1);
    {
        std::lock_guard<std::mutex> lock(counter.mutex);
        // Setting this under the mutex after zcbStop returned means any callback from then on
        // counts as late.
        counter.stopped = true;
    }
    // Capture works on a stopped camera and needs a grey image of the camera's size.
    ZkImage image = zkCreateImage(RIT_GRAY, zcbGetWidth(m_camera.get()), zcbGetHeight(m_camera.get()));
    EXPECT_EQ(zcbCapture(m_camera.get(), image), 1) << ZcbLastError(m_camera.get()).text;
    zkDestroyImage(image);
    // The camera is destroyed before the counters are read, so a callback during destruction would
    // also be counted.
    m_camera.reset();
    EXPECT_EQ(counter.wrongSize, 0);
    EXPECT_EQ(counter.late, 0);
}

TEST_F(FakeGigeCamera, SoftwareTriggeredShotsWithoutCallbacks)
{
    Counter counter;
    zcbSetUserData(m_camera.get(), &counter);
    zcbSetFrameArrivalCallback(m_camera.get(), &Counter::Callback);
    // Trigger type 0 with start mode 1 is software triggering. Frames are fetched with zcbShot,
    // and the callback is expected never to run.
    ASSERT_EQ(zcbSetTriggerType(m_camera.get(), 0), 1);
    ASSERT_EQ(zcbStart(m_camera.get(), 1), 1) << ZcbLastError(m_camera.get()).text;
    ZkImage image = zkCreateImage(RIT_RGB, zcbGetWidth(m_camera.get()), zcbGetHeight(m_camera.get()));
    for (int shot = 0; shot < 3; ++shot) {
        ASSERT_EQ(zcbTrigger(m_camera.get(), 2000), 1) << ZcbLastError(m_camera.get()).text;
        EXPECT_EQ(zcbShot(m_camera.get(), image), 0);  // an image of another depth is refused
    }
    zkDestroyImage(image);
    image = zkCreateImage(RIT_GRAY, zcbGetWidth(m_camera.get()), zcbGetHeight(m_camera.get()));
    // The refused shots did not use up the triggered frame, so this grey shot succeeds without a
    // new trigger.
    EXPECT_EQ(zcbShot(m_camera.get(), image), 1);
    zkDestroyImage(image);
    ASSERT_EQ(zcbStop(m_camera.get()), 1);
    EXPECT_EQ(counter.frames, 0);
}

TEST_F(FakeGigeCamera, SourceTextReopensTheCameraAndParametersReachIt)
{
    // Resolution index -2 gives a text that names this device; it is used below as the source to
    // reopen it.
    const std::string id = ZcbResolutionText(m_camera.get(), -2);
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(zcbSetParam(m_camera.get(), "width", 256), 1) << ZcbLastError(m_camera.get()).text;
    EXPECT_EQ(zcbGetWidth(m_camera.get()), 256);
    int min = 0, max = 0, exposure = 0;
    ASSERT_EQ(zcbGetParamMin(m_camera.get(), "exposure", &min), 1);
    ASSERT_EQ(zcbGetParamMax(m_camera.get(), "exposure", &max), 1);
    EXPECT_LE(min, max);
    // The value is kept within the camera's maximum, and reads back unchanged.
    ASSERT_EQ(zcbSetParam(m_camera.get(), "exposure", max > 20 ? 20 : max), 1);
    ASSERT_EQ(zcbGetParam(m_camera.get(), "exposure", &exposure), 1);
    EXPECT_EQ(exposure, max > 20 ? 20 : max);
    CameraCapability capability{};
    ASSERT_EQ(zcbGetCapability(m_camera.get(), &capability, sizeof capability), 1);
    EXPECT_EQ(capability.supportRoi, 1);
    m_camera.reset();

    // Port index 7 is passed on purpose. The camera opens anyway because the id source picks the
    // device.
    ZcbCameraPtr again = ZcbCreateCamera(kModule, id.c_str(), 24);
    ASSERT_TRUE(again);
    ASSERT_EQ(zcbOpen(again.get(), 7, nullptr), 1) << ZcbLastError(again.get()).text;  // the id decides
    EXPECT_EQ(ZcbResolutionText(again.get(), -2), id);

    // An unknown name still creates a handle; only the open fails.
    ZcbCameraPtr missing = ZcbCreateCamera(kModule, "No-Such-Camera", 24);
    ASSERT_TRUE(missing);
    EXPECT_EQ(zcbOpen(missing.get(), 0, nullptr), 0);
}
