/*
 * Decides from the platform name first and looks at the display variables only when that platform
 * needs a server.
 */
#include "platform/ui/Display.hpp"

#include <cstdlib>

namespace platform::ui {
namespace {

bool nonEmpty(const char* variable)
{
    // A variable set to empty text counts as unset.
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

} // namespace

bool hasDisplay(std::string_view qpaPlatform, bool x11Display, bool waylandDisplay)
{
    // Prefixes are compared, so wayland-egl counts as wayland.
    if (!qpaPlatform.empty() && !qpaPlatform.starts_with("xcb") && !qpaPlatform.starts_with("wayland"))
        return true;
    return x11Display || waylandDisplay;
}

bool hasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return hasDisplay(platform != nullptr ? platform : "", nonEmpty("DISPLAY"), nonEmpty("WAYLAND_DISPLAY"));
}

} // namespace platform::ui
