// Mockgrab over temporary folders: order, format fixing, stepping, triggered shots, free run and stop.
#include "BridgeTestSupport.h"
#include "SourcePath.h"
#include "ZcbCameraPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

constexpr const char* kModule = "/opt/zol/cameras/Mockgrab";

// A folder of grey images whose value tells each apart, plus files that are not (usable) images.
class MockgrabFolder : public ::testing::Test {
protected:
    // Natural order is img1, img2, img3, img10. img3.png cannot be decoded and notes.txt is not an
    // image. The values 10, 20 and 100 identify the three usable files.
    void SetUp() override
    {
        WriteGrey(m_dir.File("img10.png"), 8, 6, 100);
        WriteGrey(m_dir.File("img2.png"), 8, 6, 20);
        WriteGrey(m_dir.File("img1.bmp"), 8, 6, 10);
        std::ofstream(m_dir.File("img3.png")) << "not a png";
        std::ofstream(m_dir.File("notes.txt")) << "skip me";
    }

    // Failures are recorded with EXPECT, not ASSERT, so callers get back a null or unopened camera
    // and must check it themselves.
    ZcbCameraPtr Open(const std::string& source, int index = 0)
    {
        ZcbCameraPtr camera = ZcbCreateCamera(kModule, source.c_str(), -1);
        EXPECT_TRUE(camera) << ZcbLastError().text;
        if (camera) {
            EXPECT_EQ(zcbOpen(camera.get(), index, nullptr), 1) << ZcbLastError(camera.get()).text;
        }
        return camera;
    }

    // The grey value of the next captured frame (top-left pixel), -1 when the capture fails.
    static int CaptureValue(ZcbCamera camera, ZkImage image)
    {
        // The result is the first data byte, which is the top-left pixel of the frame.
        return zcbCapture(camera, image) ? zkiGetData(image)[0] : -1;
    }

    TempDir m_dir;
};

// Images are freed through this deleter even when an ASSERT leaves the test early.
struct ImageDeleter {
    void operator()(ZkImageRec* image) const { zkDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<ZkImageRec, ImageDeleter>;

// The image matches the camera: RIT_RGB when PixelDepth reads 24, grey otherwise.
ImagePtr ImageFor(ZcbCamera camera)
{
    int depth = 0;
    zcbGetParam(camera, "PixelDepth", &depth);
    return ImagePtr(zkCreateImage(depth == 24 ? RIT_RGB : RIT_GRAY, zcbGetWidth(camera), zcbGetHeight(camera)));
}

}  // namespace

TEST_F(MockgrabFolder, CaptureStepsThroughImagesInNaturalOrderAndLoops)
{
    ZcbCameraPtr camera = Open("path::" + m_dir.Path());
    ImagePtr image = ImageFor(camera.get());
    std::vector<int> values;
    for (int i = 0; i < 4; ++i)
        values.push_back(CaptureValue(camera.get(), image.get()));
    // The fourth capture loops back to img1.bmp, so the description at index -1 names that file.
    EXPECT_EQ(values, (std::vector<int>{10, 20, 100, 10}));  // the broken img3.png is skipped

    char description[256];
    ASSERT_GT(zcbGetResolutionString(camera.get(), -1, description, sizeof description), 0);
    EXPECT_NE(std::string(description).find("img1.bmp"), std::string::npos);
}

TEST_F(MockgrabFolder, SourceFormsAndTheSourceTextReopenTheSameCamera)
{
    // The same folder is written with a backslash before its last part, checking that such
    // separators are accepted.
    const std::string windowsStyle = m_dir.Path().substr(0, m_dir.Path().rfind('/')) + "\\" +
                                     m_dir.Path().substr(m_dir.Path().rfind('/') + 1);
    for (const std::string& source : {"path::" + m_dir.Path(), m_dir.Path(), windowsStyle, m_dir.File("img2.png")}) {
        ZcbCameraPtr camera = Open(source);
        ASSERT_TRUE(camera) << source;
        // The index -2 text is fed back as a source on the same port. Both cameras must then give
        // the same first frame, for example 20 for the single-file source img2.png.
        const std::string text = ZcbResolutionText(camera.get(), -2);
        ZcbCameraPtr again = Open(text, zcbGetPortIndex(camera.get()));
        ASSERT_TRUE(again) << text;
        ImagePtr first = ImageFor(camera.get());
        ImagePtr second = ImageFor(again.get());
        EXPECT_EQ(CaptureValue(camera.get(), first.get()), CaptureValue(again.get(), second.get())) << source;
    }
    for (const char* bad : {"path::/no/such/folder", "/no/such/file.png"}) {
        EXPECT_FALSE(ZcbCreateCamera(kModule, bad, -1)) << bad;
        // A failed create leaves its error readable through a null handle.
        EXPECT_EQ(zcbGetLastError(nullptr), ZCB_E_SOURCE);
    }
    EXPECT_FALSE(ZcbCreateCamera(kModule, m_dir.File("notes.txt").c_str(), -1));

    // An empty folder still creates a handle, and the failure only shows at open, so the folder is
    // scanned when the camera opens.
    TempDir empty;
    ZcbCameraPtr none = ZcbCreateCamera(kModule, empty.Path().c_str(), -1);
    ASSERT_TRUE(none);
    EXPECT_EQ(zcbOpen(none.get(), 0, nullptr), 0);
    EXPECT_EQ(zcbGetLastError(none.get()), ZCB_E_SOURCE);
}

TEST(Mockgrab, FirstImageFixesTheFormatForTheHandlesLife)
{
    TempDir dir;
    WriteGrey(dir.File("a.png"), 8, 6, 50);
    WriteGrey(dir.File("b.png"), 4, 4, 0);    // smaller: on white
    WriteGrey(dir.File("c.png"), 12, 10, 7);  // larger: cropped
    ZcbCameraPtr camera = ZcbCreateCamera(kModule, dir.Path().c_str(), -1);
    ASSERT_EQ(zcbOpen(camera.get(), 0, nullptr), 1);
    ASSERT_EQ(zcbGetWidth(camera.get()), 8);
    ASSERT_EQ(zcbGetHeight(camera.get()), 6);
    ImagePtr image = ImageFor(camera.get());
    const std::uint8_t* px = zkiGetData(image.get());
    // px and stride are taken once. Each capture writes into the same buffer, so px shows the
    // latest frame.
    const int stride = zkiGetWidthStep(image.get());
    ASSERT_EQ(zcbCapture(camera.get(), image.get()), 1);
    EXPECT_EQ(px[0], 50);
    ASSERT_EQ(zcbCapture(camera.get(), image.get()), 1);
    // b.png is 4 x 4 with value 0. Pixel 3 is its last column and pixel 4 is white canvas. Row 5
    // is white because b.png has only 4 rows.
    EXPECT_EQ(px[3], 0);
    EXPECT_EQ(px[4], 255);
    EXPECT_EQ(px[5 * stride], 255);
    ASSERT_EQ(zcbCapture(camera.get(), image.get()), 1);
    // c.png is cropped to 8 x 6, so the bottom-right pixel (7, 5) is its own, with value 7.
    EXPECT_EQ(px[7 + 5 * stride], 7);

    // A reopen rescans the folder but keeps the format, even when the first image changed size.
    WriteGrey(dir.File("a.png"), 20, 20, 60);
    ASSERT_EQ(zcbClose(camera.get()), 1);
    ASSERT_EQ(zcbOpen(camera.get(), zcbGetPortIndex(camera.get()), nullptr), 1);
    EXPECT_EQ(zcbGetWidth(camera.get()), 8);
    ASSERT_EQ(zcbCapture(camera.get(), image.get()), 1);
    EXPECT_EQ(px[0], 60);  // and starts again at the first image
}

TEST(Mockgrab, PixelDepthFollowsTheFirstImageAndConverts)
{
    TempDir dir;
    WriteColour(dir.File("c.png"), 5, 3, cv::Scalar(10, 20, 30));
    ZcbCameraPtr camera = ZcbCreateCamera(kModule, dir.Path().c_str(), -1);
    ASSERT_EQ(zcbOpen(camera.get(), 0, nullptr), 1);
    int depth = 0;
    // The key name is matched without regard to case, and a colour first image gives depth 24.
    ASSERT_EQ(zcbGetParam(camera.get(), "pixeldepth", &depth), 1);
    EXPECT_EQ(depth, 24);
    ImagePtr colour = ImageFor(camera.get());
    ASSERT_EQ(zcbCapture(camera.get(), colour.get()), 1);
    EXPECT_EQ(zkiGetData(colour.get())[2], 30);  // B,G,R order

    ImagePtr wrong(zkCreateImage(RIT_GRAY, 5, 3));
    // A grey image is refused while the depth is 24, with error ZCB_E_ARGUMENT.
    EXPECT_EQ(zcbCapture(camera.get(), wrong.get()), 0);
    EXPECT_EQ(zcbGetLastError(camera.get()), ZCB_E_ARGUMENT);

    EXPECT_EQ(zcbSetParam(camera.get(), "PixelDepth", 16), 0);
    ASSERT_EQ(zcbSetParam(camera.get(), "PixelDepth", 8), 1);
    EXPECT_EQ(zcbCapture(camera.get(), wrong.get()), 1);
    // After switching to 8 bits the colour is converted: 0.114 * 10 + 0.587 * 20 + 0.299 * 30 ≈
    // 21.9, read as 22 within 1.
    EXPECT_NEAR(zkiGetData(wrong.get())[0], 22, 1);
}

TEST_F(MockgrabFolder, FreeRunDeliversInOrderAndNothingAfterStop)
{
    ZcbCameraPtr camera = Open(m_dir.Path());
    // A rate of 600 makes frames arrive quickly enough for the waits below.
    ASSERT_EQ(zcbSetParam(camera.get(), "framerate", 600), 1);
    FrameRecorder recorder;
    recorder.Attach(camera.get());
    ASSERT_EQ(zcbSetTriggerType(camera.get(), -1), 1);
    ASSERT_EQ(zcbStart(camera.get(), 0), 1);
    EXPECT_EQ(zcbStart(camera.get(), 0), 0);  // already started
    ASSERT_TRUE(recorder.WaitFor(4));
    EXPECT_EQ(zcbSetParam(camera.get(), "PixelDepth", 24), 0);  // no format change during a run
    ASSERT_EQ(zcbStop(camera.get()), 1);
    // Marked right after zcbStop returns, so any callback from then on is counted as late.
    recorder.MarkClosed();

    const std::vector<FrameRecorder::Frame> frames = recorder.Frames();
    const std::vector<int> expected = {10, 20, 100, 10};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // 8 x 6 grey frames need no row padding, so each holds exactly 48 bytes.
        ASSERT_EQ(frames[i].bytes.size(), 8u * 6u);
        EXPECT_EQ(frames[i].bytes[0], expected[i]);
        EXPECT_GE(frames[i].timestamp, 0.0);
    }
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end(),
                               [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; }));
    // The grab signal set by the free run stays set after the stop until it is reset. A zero
    // timeout then reports 0.
    ASSERT_EQ(zcbWaitForGrabSignal(camera.get(), 0), 1);
    EXPECT_EQ(zcbResetGrabSignal(camera.get()), 1);
    EXPECT_EQ(zcbWaitForGrabSignal(camera.get(), 0), 0);
    // The camera is destroyed before LateArrivals is read.
    camera.reset();
    EXPECT_EQ(recorder.LateArrivals(), 0);
}

TEST_F(MockgrabFolder, TriggeredShotsStepAndNeverCallBack)
{
    ZcbCameraPtr camera = Open(m_dir.Path());
    FrameRecorder recorder;
    recorder.Attach(camera.get());
    ImagePtr image = ImageFor(camera.get());
    // A trigger before zcbStart is refused.
    EXPECT_EQ(zcbTrigger(camera.get(), 520), 0);  // not started
    ASSERT_EQ(zcbSetTriggerType(camera.get(), 0), 1);
    ASSERT_EQ(zcbStart(camera.get(), 1), 1);
    EXPECT_EQ(zcbShot(camera.get(), image.get()), 0);  // nothing triggered yet
    EXPECT_EQ(zcbCapture(camera.get(), image.get()), 0);  // capture is for a stopped camera
    std::vector<int> values;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(zcbTrigger(camera.get(), 520), 1);
        ASSERT_EQ(zcbShot(camera.get(), image.get()), 1);
        values.push_back(zkiGetData(image.get())[0]);
    }
    // Each trigger steps to the next image, starting from the first, and no frame reaches the
    // callback.
    EXPECT_EQ(values, (std::vector<int>{10, 20, 100}));
    ASSERT_EQ(zcbStop(camera.get()), 1);
    EXPECT_TRUE(recorder.Frames().empty());
}

TEST_F(MockgrabFolder, EveryCallOnAClosedHandleAnswersZero)
{
    ZcbCameraPtr camera = Open(m_dir.Path(), 3);
    ASSERT_EQ(zcbClose(camera.get()), 1);
    ZcbCamera h = camera.get();
    ImagePtr image(zkCreateImage(RIT_GRAY, 8, 6));
    int value = 0;
    char text[64];
    CameraCapability capability{};
    // Every call here must return 0 on the closed handle; the frame rate is truncated to int for
    // the comparison.
    const int results[] = {
        zcbClose(h), zcbGetWidth(h), zcbGetHeight(h), static_cast<int>(zcbGetFrameRate(h)),
        zcbGetParam(h, "PixelDepth", &value), zcbSetParam(h, "Flip", 2), zcbGetParamMin(h, "Flip", &value),
        zcbGetParamMax(h, "Flip", &value), zcbGetCapability(h, &capability, sizeof capability),
        zcbGetResolutionCount(h), zcbGetResolutionString(h, -2, text, sizeof text), zcbShowOptionWindow(h),
        zcbBalance(h, 0), zcbSetTriggerType(h, -1), zcbStart(h, 0), zcbStop(h), zcbTrigger(h, 10),
        zcbShot(h, image.get()), zcbCapture(h, image.get()), zcbWaitForGrabSignal(h, 0), zcbResetGrabSignal(h)};
    for (std::size_t i = 0; i < std::size(results); ++i)
        EXPECT_EQ(results[i], 0) << "call #" << i;
    EXPECT_EQ(zcbGetPortIndex(h), 3);  // kept so the camera can be reopened on its device
    // Enumeration still answers 1 on a closed handle.
    EXPECT_EQ(zcbEnumerateDevice(h), 1);
    // Reopening on the kept port succeeds, and a second open on the now open handle is refused.
    EXPECT_EQ(zcbOpen(h, zcbGetPortIndex(h), nullptr), 1);
    EXPECT_EQ(zcbOpen(h, 0, nullptr), 0);  // already open
}

TEST_F(MockgrabFolder, AnsweredKeysCapabilityAndFlip)
{
    cv::Mat halves(6, 8, CV_8UC1, cv::Scalar(10));
    // Top three rows 10, bottom three 200, written over img1.bmp so it stays the first image.
    halves.rowRange(3, 6).setTo(200);
    cv::imwrite(m_dir.File("img1.bmp"), halves);
    ZcbCameraPtr camera = Open(m_dir.Path());
    int flip = 0;
    ASSERT_EQ(zcbGetParam(camera.get(), "Flip", &flip), 1);
    EXPECT_EQ(flip, 2);
    CameraCapability capability{};
    // A capability size of 56 is accepted and 55 is refused.
    ASSERT_EQ(zcbGetCapability(camera.get(), &capability, 56), 1);
    EXPECT_EQ(capability.stillCapture, 1);
    EXPECT_EQ(capability.multiResolution, 0);
    EXPECT_EQ(capability.optionWindow, 0);
    EXPECT_EQ(zcbGetCapability(camera.get(), &capability, 55), 0);
    // The camera reports exactly one resolution, "8 x 6", selected as index 0.
    EXPECT_EQ(zcbGetResolutionCount(camera.get()), 1);
    EXPECT_EQ(ZcbResolutionText(camera.get(), 0), "8 x 6");
    int index = -1;
    EXPECT_EQ(zcbGetParam(camera.get(), "ResolutionIndex", &index), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(zcbGetParam(camera.get(), "exposure", &index), 0);
    // An unknown key fails with ZCB_E_UNSUPPORTED. A frame rate of 0 and flip code 3 are refused
    // as well.
    EXPECT_EQ(zcbGetLastError(camera.get()), ZCB_E_UNSUPPORTED);
    EXPECT_EQ(zcbSetParam(camera.get(), "framerate", 0), 0);
    EXPECT_EQ(zcbSetParam(camera.get(), "flip", 3), 0);

    ImagePtr image = ImageFor(camera.get());
    ASSERT_EQ(zcbSetParam(camera.get(), "flip", 0), 1);  // upside down
    ASSERT_EQ(zcbCapture(camera.get(), image.get()), 1);
    // Flip 0 swaps the rows, so the top-left pixel comes from the bottom half (200).
    EXPECT_EQ(zkiGetData(image.get())[0], 200);
}

TEST(Mockgrab, StartStopAndDestroyWhileRunningLeaveNoCallbackBehind)
{
    TempDir dir;
    WriteGrey(dir.File("a.png"), 64, 48, 1);
    WriteGrey(dir.File("b.png"), 64, 48, 2);
    FrameRecorder recorder;
    {
        ZcbCameraPtr camera = ZcbCreateCamera(kModule, dir.Path().c_str(), -1);
        ASSERT_EQ(zcbOpen(camera.get(), 0, nullptr), 1);
        ASSERT_EQ(zcbSetParam(camera.get(), "framerate", 600), 1);
        recorder.Attach(camera.get());
        // Every third round starts in trigger mode and fires one trigger; the other rounds run
        // freely. Every round stops right away.
        for (int round = 0; round < 20; ++round) {
            ASSERT_EQ(zcbStart(camera.get(), round % 3 == 2 ? 1 : 0), 1);
            if (round % 3 == 2) {
                EXPECT_EQ(zcbTrigger(camera.get(), 520), 1);
            }
            ASSERT_EQ(zcbStop(camera.get()), 1);
        }
        ASSERT_EQ(zcbStart(camera.get(), 0), 1);
        // Waiting for two more frames than recorded so far proves the camera is running when the
        // scope destroys it.
        ASSERT_TRUE(recorder.WaitFor(recorder.Frames().size() + 2));
    }  // destroyed while running
    // Marked after destruction, so only a callback arriving once the handle is gone counts as
    // late.
    recorder.MarkClosed();
    EXPECT_EQ(recorder.LateArrivals(), 0);
}

TEST(SourcePath, NaturalOrderComparesDigitRunsByValue)
{
    // Digit runs are compared by value. "img02" and "img2" hold equal values, and "img02" sorts
    // first; "img10" follows "img2".
    std::vector<std::string> names = {"img10.png", "img2.png", "img1.png", "a.png", "img02.png"};
    std::sort(names.begin(), names.end(), NaturalLess);
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "img1.png", "img02.png", "img2.png", "img10.png"}));
}
