#pragma once
// "plugin.json" of the link folder: which plug-in version Final Cut has loaded, and when. Written
// by the plug-in service each time it creates an effect, read by the application.

#include <optional>
#include <string>

namespace FinalCutLink {

struct PluginInfo {
    std::string version;          // the plug-in's build version, "?" when it has none
    std::string shortVersion;     // its display version, empty when it has none
    std::optional<double> loaded; // seconds since 1970 of the latest effect creation

    bool operator==(const PluginInfo&) const = default;
};

// Writes {"loaded", "shortVersion", "version"} compactly; a missing or non-finite `loaded` is left
// out. Every failure is ignored.
void writePluginInfo(const PluginInfo& info);

// Nothing when the file is missing or unreadable, is not a JSON object, or its "version" is not
// text. A "shortVersion" that is not text reads as empty, a "loaded" that is not a finite number
// as absent.
std::optional<PluginInfo> readPluginInfo();

} // namespace FinalCutLink
