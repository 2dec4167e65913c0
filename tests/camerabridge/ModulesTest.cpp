// The module registry by exact name, and the failure paths of the modules without a device here.
#include "ZcbCameraPtr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// The first loop expects any folder prefix, with either slash and absolute or relative, to be
// ignored so that only the last path component picks the module.
TEST(ModuleRegistry, NamesMatchExactlyAndNeverLoadFromThePath)
{
    for (const char* path : {"Mockgrab", "C:\\zol\\cameras\\Mockgrab", "/opt/zol/cameras/Smartgrab", "x/Gigegrab",
                             "cameras\\Capgrab", "cameras/Filtergrab", "Netgrab", "Reelgrab"})
        EXPECT_TRUE(ZcbCreateCamera(path, nullptr, 0)) << path;
    // Each of these names must fail: a case difference, a file extension, an unrelated library
    // path, an empty name and a path ending in a separator, whose last component is empty.
    for (const char* path : {"mockgrab", "MOCKGRAB", "Mockgrab.dll", "/usr/lib/libc.so.6", "", "cameras\\"}) {
        EXPECT_FALSE(ZcbCreateCamera(path, nullptr, 0)) << path;
        // Called without a camera, ZcbLastError gives the error that the failed create just left,
        // and that error must carry some text.
        const ZcbErrorInfo error = ZcbLastError();
        EXPECT_EQ(error.code, ZCB_E_NO_MODULE) << path;
        EXPECT_FALSE(error.text.empty());
    }
    // A null module name gives a null handle from the raw C call. zcbGetLastError(nullptr) then
    // reports the global error, which here is the argument error from that create.
    EXPECT_EQ(zcbCreate(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(zcbGetLastError(nullptr), ZCB_E_ARGUMENT);
}

TEST(ModuleRegistry, NullHandlesAndNegativeIndexesAreRefused)
{
    int value = 0;
    // Calls on a null handle return 0. Destroying a null handle returns 1, so destroying nothing
    // counts as success.
    EXPECT_EQ(zcbOpen(nullptr, 0, nullptr), 0);
    EXPECT_EQ(zcbGetParam(nullptr, "PixelDepth", &value), 0);
    EXPECT_EQ(zcbDestroy(nullptr), 1);
    // All seven modules must be creatable with no link. They must then refuse a negative device
    // index as an argument error before they look for any device.
    for (const char* module : {"Mockgrab", "Reelgrab", "Gigegrab", "Capgrab", "Filtergrab", "Netgrab", "Smartgrab"}) {
        ZcbCameraPtr camera = ZcbCreateCamera(module, nullptr, -1);
        ASSERT_TRUE(camera) << module;
        EXPECT_EQ(zcbOpen(camera.get(), -1, nullptr), 0) << module;
        EXPECT_EQ(zcbGetLastError(camera.get()), ZCB_E_ARGUMENT) << module;
    }
}

TEST(Smartgrab, EnumeratesNothingAndFailsCleanly)
{
    ZcbCameraPtr camera = ZcbCreateCamera("cameras/Smartgrab", nullptr, 0);
    ASSERT_TRUE(camera);
    // With no device present, Smartgrab enumerates zero devices, so index 0 is already past the
    // end. The string query and the open fail, the open is reported as ZCB_E_NO_DEVICE, and start
    // fails because nothing is open.
    EXPECT_EQ(zcbEnumerateDevice(camera.get()), 0);
    char text[84];
    EXPECT_EQ(zcbGetDeviceString(camera.get(), 0, text, sizeof text), 0);
    EXPECT_EQ(zcbOpen(camera.get(), 0, nullptr), 0);
    EXPECT_EQ(zcbGetLastError(camera.get()), ZCB_E_NO_DEVICE);
    EXPECT_EQ(zcbStart(camera.get(), 0), 0);
}

TEST(Netgrab, TakesOnlyNetworkLinksAndFailsOnADeadPeer)
{
    // Without a link, Netgrab has nothing to enumerate or open.
    ZcbCameraPtr enumeration = ZcbCreateCamera("Netgrab", nullptr, 0);
    ASSERT_TRUE(enumeration);
    EXPECT_EQ(zcbEnumerateDevice(enumeration.get()), 0);
    EXPECT_EQ(zcbOpen(enumeration.get(), 0, nullptr), 0);

    // These links are refused at creation: local files, wrappers that read them, a bare scheme, a
    // link with an embedded CR LF, and any link asking to listen or to act as listener or
    // rendezvous. The option names are matched in any case, as in LISTEN, Listen and Listener.
    for (const char* link : {"file:///etc/passwd", "/etc/passwd", "concat:/etc/passwd", "rtsp://", "subfile,,start,0,end,0,,:x",
                             "rtsp://host/a\r\nx", "tcp://0.0.0.0:45678?listen=1", "tcp://0.0.0.0:45678?LISTEN",
                             "http://0.0.0.0:8080/a?timeout=5&Listen=2", "srt://0.0.0.0:9000?mode=Listener",
                             "srt://0.0.0.0:9000?latency=20&mode=rendezvous"})
        EXPECT_FALSE(ZcbCreateCamera("Netgrab", link, -1)) << link;
    // links that receive or connect stay
    for (const char* link : {"udp://@:5004", "rtp://0.0.0.0:5004?localport=5004", "srt://10.0.0.5:9000?mode=caller",
                             "tcp://10.0.0.5:45678?timeout=2000000", "http://10.0.0.5/stream?listener=no"})
        EXPECT_TRUE(ZcbCreateCamera("Netgrab", link, -1)) << link;

    // Port 9 on loopback has no listener: the open fails, well within its time limit.
    ZcbCameraPtr dead = ZcbCreateCamera("Netgrab", "rtsp://127.0.0.1:9/live", -1);
    // Creation only checks the link and does not connect, so the dead peer shows only at open, as
    // ZCB_E_DEVICE.
    ASSERT_TRUE(dead);
    EXPECT_EQ(zcbOpen(dead.get(), 0, nullptr), 0);
    EXPECT_EQ(zcbGetLastError(dead.get()), ZCB_E_DEVICE);
}

TEST(V4l2Modules, MissingDevicesAndNonDevicesFailCleanly)
{
    // Asking for index count + 50 lies past every enumerated device even on a machine with
    // cameras, so the error must be ZCB_E_NO_DEVICE.
    for (const char* module : {"Capgrab", "Filtergrab"}) {
        ZcbCameraPtr camera = ZcbCreateCamera(module, nullptr, -1);
        ASSERT_TRUE(camera);
        const int count = zcbEnumerateDevice(camera.get());
        EXPECT_EQ(zcbOpen(camera.get(), count + 50, nullptr), 0) << module;
        EXPECT_EQ(zcbGetLastError(camera.get()), ZCB_E_NO_DEVICE) << module;

        EXPECT_FALSE(ZcbCreateCamera(module, "/etc/hostname", -1)) << module;  // not a device node
        ZcbCameraPtr null = ZcbCreateCamera(module, "/dev/null", -1);       // a device, but no camera
        ASSERT_TRUE(null);
        // /dev/null passes the device-node check at creation but offers no capture, so the error
        // moves to open and becomes ZCB_E_SOURCE rather than a missing device.
        EXPECT_EQ(zcbOpen(null.get(), 0, nullptr), 0);
        EXPECT_EQ(zcbGetLastError(null.get()), ZCB_E_SOURCE);
    }
}
