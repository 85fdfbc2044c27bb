#pragma once
// The plug-in registration watchdog: makes sure the plug-in registry lists exactly the installed
// copy of our plug-in service, and repairs the registry when it does not.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/fxplug/PluginRegistry.hpp"

namespace platform::system {

inline constexpr std::chrono::seconds kRegistrationToolTimeout{10};

struct PluginRegistration {
    platform::fxplug::PluginRecord expected; // the record of the installed service
    // Run after a repair to refresh the desktop's registration of the wrapper (empty: none).
    std::vector<std::string> registrationTool;
    std::chrono::milliseconds toolTimeout = kRegistrationToolTimeout;
};

// The library paths of the records that name our service (by identifier or name), in file order.
std::vector<std::string> registeredPluginPaths(const PluginRegistration& registration);

// One check, numbered from 1. Quiet when the registry holds exactly the expected record;
// otherwise removes the other copies, writes the expected record, runs the registration tool and
// logs the outcome. True when the expected record is in place afterwards.
bool checkPluginRegistration(const PluginRegistration& registration, int checkNumber);

enum class RegistrationSeries { single, followUp };

// The sleeps before each check of a series.
std::vector<std::chrono::seconds> seriesSleeps(RegistrationSeries series);

using Sleep = std::function<void(std::chrono::seconds)>;

// Runs every check of the series in order; a series never stops early.
void runRegistrationSeries(const PluginRegistration& registration, RegistrationSeries series, const Sleep& sleep);

} // namespace platform::system
