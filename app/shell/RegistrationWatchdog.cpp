/*
 * Reads the installed service's record on the caller's thread, then hands the checks to a serial
 * queue, so that overlapping requests run in the order they were made. Each queued series carries
 * its own copy of the record as it stood at the request.
 */
#include "app/shell/RegistrationWatchdog.hpp"

#include "platform/paths/Paths.hpp"

namespace registry = platform::fxplug::plugin_registry;

RegistrationWatchdog::RegistrationWatchdog(platform::system::Sleep sleep) : m_sleep(std::move(sleep)) { }

std::optional<platform::fxplug::PluginRecord>
RegistrationWatchdog::installedService(const std::filesystem::path& systemSupport)
{
    try {
        platform::fxplug::PluginRecord record =
            registry::read(systemSupport / "Plugins" / (std::string(kServiceIdentifier) + ".json"));
        std::error_code error;
        // The record must name this very service, and its library must be a regular file; the
        // error_code form turns a failed lookup into false instead of an exception.
        if (record.identifier != kServiceIdentifier || !std::filesystem::is_regular_file(record.library, error))
            return std::nullopt;
        return record;
    } catch (const platform::fxplug::PluginRegistryError&) {
        // A record that cannot be read counts as not installed.
        return std::nullopt;
    }
}

void RegistrationWatchdog::request(platform::system::RegistrationSeries series)
{
    const auto installed = installedService(platform::paths::systemSupport());
    if (!installed)
        return;
    platform::system::PluginRegistration registration;
    registration.expected = *installed;
    m_queue.async(
        [this, registration, series] { platform::system::runRegistrationSeries(registration, series, m_sleep); });
}
