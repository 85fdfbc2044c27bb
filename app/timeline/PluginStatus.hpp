#pragma once
// The plug-in version Final Cut runs, shown in the main window's subtitle, and whether Final Cut
// must be restarted to use the one installed.

#include <optional>
#include <string>

#include "core/link/PluginInfo.hpp"

namespace PluginStatus {

inline constexpr const char* kNotLoaded = "Final Cut plug-in: not loaded yet";
inline constexpr const char* kLoaded = "Final Cut plug-in";
inline constexpr const char* kRestartHint = " — Restart Final Cut Pro to use the new effect";
inline constexpr const char* kRestartMessage = "Restart Final Cut Pro";
inline constexpr const char* kRestartDetails =
    "Quorin Pro was updated. Quit and reopen Final Cut Pro for the changes to work.\n\nUntil then Final Cut keeps the "
    "current effect, and your projects are not affected.";
inline constexpr const char* kShownForKey = "restartFinalCutAlertShownFor";
inline constexpr const char* kReleasedIdentifier = "com.quorinpro.app";

// "Final Cut plug-in 1.2", "Final Cut plug-in" without a short version, kNotLoaded without a record.
std::string subtitle(const std::optional<FinalCutLink::PluginInfo>& info);

// What the restart test looks at, gathered from the system.
struct Facts {
    std::string bundleIdentifier;
    bool finalCutRunning = false;
    std::optional<double> finalCutLaunched; // seconds since 1970, when known
    std::optional<std::string> updateVersion;
    std::optional<std::string> installedVersion;
};
// The facts of this machine: the host editor's bus name and the start of the process holding it,
// the system support folder's "Update/version" and the installed plug-in's registry record.
Facts currentFacts();

// The version Final Cut should be restarted for, or nothing.
std::optional<std::string> finalCutNeedsRestart(const std::string& loaded, std::optional<double> at,
                                                const Facts& facts);

} // namespace PluginStatus
