// The device-index rule for "module:n" texts and Netgrab links.
#include "DeviceSource.h"

#include <gtest/gtest.h>

// The record's module is the one opened, whatever the prefix in the text, so "Capgrab:2" under
// Gigegrab opens Gigegrab device 1. The number is read from the start of the text after the colon,
// so "12abc" gives 11. Text without digits reads as 0 and is refused like "0", which would give
// device -1. An overlong number is refused too. A Netgrab link is kept whole, and blank Netgrab
// text is refused.
TEST(DeviceSource, ParseTable)
{
    struct Case {
        const char* module;
        const char* text;
        bool ok;
        const char* openModule;
        int device;
        const char* source;
    };
    const Case cases[] = {
        {"Gigegrab", "Gigegrab:1", true, "Gigegrab", 0, ""},
        {"Gigegrab", "Gigegrab:3", true, "Gigegrab", 2, ""},
        {"Gigegrab", "Capgrab:2", true, "Gigegrab", 1, ""},  // the record names the module
        {"Gigegrab", ":4", true, "Gigegrab", 3, ""},
        {"Gigegrab", "Gigegrab:12abc", true, "Gigegrab", 11, ""},
        {"Gigegrab", "Gigegrab:0", false, "", 0, ""},     // device -1 is refused
        {"Gigegrab", "Gigegrab:-2", false, "", 0, ""},
        {"Gigegrab", "Gigegrab:x", false, "", 0, ""},     // no number reads as 0
        {"Gigegrab", "Gigegrab0", false, "", 0, ""},      // no colon: fall back
        {"Gigegrab", "Gigegrab:99999999999", false, "", 0, ""},
        {"Netgrab", "rtsp://10.0.0.5:554/live:3", true, "Netgrab", 0, "rtsp://10.0.0.5:554/live:3"},
        {"Netgrab", "  ", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        const std::optional<DeviceSource> parsed = ParseDeviceSource(c.module, c.text);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.module << " " << c.text;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->module, c.openModule) << c.text;
        EXPECT_EQ(parsed->deviceIndex, c.device) << c.text;
        EXPECT_EQ(parsed->source, c.source) << c.text;
    }
}
