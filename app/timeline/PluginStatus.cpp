/*
 * Words the plug-in's state for display and decides whether a restart is due. currentFacts() does
 * the reading from the system and packs the results into Facts; finalCutNeedsRestart() then works
 * from its arguments alone, so it can be run on any made-up facts.
 */
#include "app/timeline/PluginStatus.hpp"

#include "app/shell/Diagnostics.hpp"
#include "platform/fxplug/PluginRegistry.hpp"
#include "platform/notify/HostEditor.hpp"
#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"

namespace PluginStatus {
namespace {

// A version text is short; anything longer is not one.
constexpr std::size_t kMaxVersionFileBytes = 4096;

std::string trimmed(const std::string& text)
{
    const char* space = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    // The last search cannot fail once a first character was found. For " 1.2\n" first is 1 and
    // last is 3, giving length 3.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::optional<std::string> updateVersion()
{
    std::string text;
    std::error_code error;
    if (!platform::files::readWhole(platform::paths::systemSupport() / "Update" / "version", text, error,
                                    kMaxVersionFileBytes))
        return std::nullopt;
    // A blank file gives an empty string, not nothing; the restart test treats both as no update.
    return trimmed(text);
}

std::optional<std::string> installedVersion()
{
    const auto record = platform::fxplug::plugin_registry::find(platform::paths::kProductName);
    if (!record)
        return std::nullopt;
    return record->version;
}

} // namespace

std::string subtitle(const std::optional<FinalCutLink::PluginInfo>& info)
{
    if (!info)
        return kNotLoaded;
    return info->shortVersion.empty() ? std::string(kLoaded) : std::string(kLoaded) + " " + info->shortVersion;
}

Facts currentFacts()
{
    Facts facts;
    facts.bundleIdentifier = Diagnostics::mainBundleInfo().identifier.value_or("");
    facts.finalCutRunning = platform::notify::hostEditorRunning();
    if (facts.finalCutRunning)
        facts.finalCutLaunched = platform::notify::hostEditorLaunched();
    facts.updateVersion = updateVersion();
    facts.installedVersion = installedVersion();
    return facts;
}

std::optional<std::string> finalCutNeedsRestart(const std::string& loaded, std::optional<double> at, const Facts& facts)
{
    if (facts.bundleIdentifier != kReleasedIdentifier || !facts.finalCutRunning)
        return std::nullopt;
    // Versions are compared only for equality, so any differing update counts, whichever is newer,
    // and it takes precedence over the installed version.
    if (facts.updateVersion && !facts.updateVersion->empty() && *facts.updateVersion != loaded)
        return facts.updateVersion;
    if (!facts.installedVersion || *facts.installedVersion == loaded)
        return std::nullopt;
    // A launch at 100 with `at` 150 returns the installed version; a launch at 200 returns
    // nothing, because `at` then lies before the current run and `loaded` does not describe it.
    if (at && facts.finalCutLaunched)
        return *facts.finalCutLaunched <= *at ? facts.installedVersion : std::nullopt;
    // Without both times their order is unknown, so the version difference alone decides.
    return facts.installedVersion;
}

} // namespace PluginStatus
