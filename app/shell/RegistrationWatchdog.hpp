#pragma once
// Keeps the user's plug-in registry listing exactly the installed plug-in service. The install puts
// the service's record beside it ("<system support>/Plugins/<identifier>.json"); series of checks
// run one after another on the watchdog's own queue, never on the main thread.

#include <filesystem>
#include <optional>

#include "platform/dispatch/SerialQueue.hpp"
#include "platform/system/PluginRegistration.hpp"

class RegistrationWatchdog {
public:
    static constexpr const char* kServiceIdentifier = "com.quorinpro.fxplug.service";

    explicit RegistrationWatchdog(platform::system::Sleep sleep);

    // The installed service's record; none when the install left none or its library is missing.
    static std::optional<platform::fxplug::PluginRecord> installedService(const std::filesystem::path& systemSupport);

    // Queues one series (returns at once); nothing when the service is not installed.
    void request(platform::system::RegistrationSeries series);
    // Waits for the series queued so far.
    void wait() { m_queue.sync(); }

private:
    platform::system::Sleep m_sleep;
    platform::dispatch::SerialQueue m_queue{"com.quorinpro.plugin-registration"};
};
