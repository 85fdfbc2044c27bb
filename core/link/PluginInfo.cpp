/*
 * Keeps a small JSON record of the plug-in's versions and load time, written and read at the same
 * path. Only the version is essential when reading: a fault in another field costs just that
 * field.
 */
#include "core/link/PluginInfo.hpp"

#include <cmath>

#include "core/link/LinkFileIO.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/model/JsonCoding.hpp"
#include "platform/paths/Files.hpp"

namespace FinalCutLink {
namespace {

// Two versions and a time: anything longer is no record of the plug-in.
constexpr size_t kMaxPluginInfoBytes = 4096;

} // namespace

void writePluginInfo(const PluginInfo& info)
{
    json::ObjectWriter writer;
    writer.required("version", info.version).required("shortVersion", info.shortVersion);
    // JSON has no number for infinity or NaN; leaving such a time out lets the versions still be
    // written.
    if (info.loaded && std::isfinite(*info.loaded))
        writer.required("loaded", *info.loaded);
    io::writeQuietly(pluginInfoURL(), json::compact(writer.take()));
}

std::optional<PluginInfo> readPluginInfo()
{
    std::string text;
    std::error_code ignored;
    if (!platform::files::readWhole(pluginInfoURL(), text, ignored, kMaxPluginInfoBytes))
        return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, which the object test
    // below turns away.
    const json::Value value = json::Value::parse(text, nullptr, false);
    if (!value.is_object())
        return std::nullopt;
    const auto version = value.find("version");
    if (version == value.end() || !version->is_string())
        return std::nullopt;
    PluginInfo info;
    info.version = version->get<std::string>();
    if (const auto shortVersion = value.find("shortVersion"); shortVersion != value.end() && shortVersion->is_string())
        info.shortVersion = shortVersion->get<std::string>();
    // The number is checked again for finiteness after conversion, so comparisons on the time
    // never meet a NaN.
    if (const auto loaded = value.find("loaded"); loaded != value.end() && loaded->is_number()) {
        const double seconds = loaded->get<double>();
        if (std::isfinite(seconds))
            info.loaded = seconds;
    }
    return info;
}

} // namespace FinalCutLink
