/*
 * Tabulates whether a platform name can show windows, given which display servers are present. The
 * xcb and wayland names need their own server, an empty name accepts either, and offscreen,
 * minimal and vnc need none, even with options after a colon.
 */
#include <gtest/gtest.h>

#include "platform/ui/Display.hpp"

TEST(Display, OnlyTheDesktopPlatformsNeedADisplayServer)
{
    struct Case {
        const char* platform;
        bool x11;
        bool wayland;
        bool shows;
    };
    const Case cases[] = {
        {"", false, false, false},
        {"", true, false, true},
        {"", false, true, true},
        {"xcb", false, false, false},
        {"xcb", true, false, true},
        {"wayland", false, false, false},
        {"wayland-egl", false, true, true},
        {"offscreen", false, false, true},
        {"minimal", false, false, true},
        {"vnc:size=800x600", false, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ui::hasDisplay(c.platform, c.x11, c.wayland), c.shows)
            << '"' << c.platform << "\" " << c.x11 << c.wayland;
}
