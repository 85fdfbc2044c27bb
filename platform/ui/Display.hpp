#pragma once
// Whether a program can show windows: Qt aborts in its platform plugin when the desktop platform it
// picks finds no display server, so the programs ask first.

#include <string_view>

namespace platform::ui {

// Platforms that draw without a display server (offscreen, minimal, vnc) need none; the desktop
// platforms (xcb, wayland, and the default when none is named) need an X11 or Wayland display.
bool hasDisplay(std::string_view qpaPlatform, bool x11Display, bool waylandDisplay);
// The same from $QT_QPA_PLATFORM, $DISPLAY and $WAYLAND_DISPLAY.
bool hasDisplay();

// The reason given when there is none.
inline constexpr const char* kNoDisplayReason = "DISPLAY and WAYLAND_DISPLAY are unset";

} // namespace platform::ui
