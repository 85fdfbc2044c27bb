/*
 * Keeps the plug-in registry holding the expected record for our service. A check reads the
 * matching records, returns at once when they are right, and otherwise repairs them and reads the
 * registry again to judge the outcome. A series repeats that check after set pauses. Nothing is
 * remembered between checks, so each one starts from the registry's current content.
 */
#include "platform/system/PluginRegistration.hpp"

#include <algorithm>

#include "platform/system/Log.hpp"
#include "platform/system/ToolRunner.hpp"

namespace platform::system {

namespace registry = platform::fxplug::plugin_registry;
using platform::fxplug::PluginRecord;

namespace {

// Either match is enough, so a record with our name under another identifier is found and can be
// removed.
bool namesOurService(const PluginRecord& record, const PluginRecord& expected)
{
    return record.identifier == expected.identifier || record.name == expected.name;
}

std::vector<PluginRecord> ourRecords(const PluginRegistration& registration)
{
    std::vector<PluginRecord> records = registry::all();
    std::erase_if(records, [&](const PluginRecord& record) { return !namesOurService(record, registration.expected); });
    return records;
}

std::string joinedOrNone(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return "none";
    std::string joined;
    for (const std::string& path : paths)
        joined += (joined.empty() ? "" : ", ") + path;
    return joined;
}

void runRegistrationTool(const PluginRegistration& registration)
{
    if (registration.registrationTool.empty())
        return;
    // Skipping the first element is valid because an empty command has already returned.
    const std::vector<std::string> arguments(registration.registrationTool.begin() + 1,
                                             registration.registrationTool.end());
    const ToolResult result = runTool(registration.registrationTool.front(), arguments, registration.toolTimeout);
    if (result.timedOut)
        log(LogLevel::warning, "The registration tool " + registration.registrationTool.front() + " timed out");
}

void repair(const PluginRegistration& registration, const std::vector<PluginRecord>& found)
{
    // Removes records that matched by name alone. Those under the expected identifier are left to
    // the write below.
    for (const PluginRecord& record : found) {
        if (record.identifier != registration.expected.identifier)
            registry::remove(record.identifier);
    }
    // A failed write is logged and not passed on, so the tool still runs and the caller's second
    // reading decides the result.
    try {
        registry::write(registration.expected);
    } catch (const platform::fxplug::PluginRegistryError& fault) {
        log(LogLevel::error, fault.what());
    }
    runRegistrationTool(registration);
}

} // namespace

std::vector<std::string> registeredPluginPaths(const PluginRegistration& registration)
{
    std::vector<std::string> paths;
    for (const PluginRecord& record : ourRecords(registration))
        paths.push_back(record.library.string());
    return paths;
}

bool checkPluginRegistration(const PluginRegistration& registration, int checkNumber)
{
    const std::vector<PluginRecord> found = ourRecords(registration);
    // A lone record must equal the expected one in full; a second matching record triggers a
    // repair even if the first is right.
    if (found.size() == 1 && found.front() == registration.expected)
        return true;
    std::vector<std::string> was;
    for (const PluginRecord& record : found)
        was.push_back(record.library.string());
    repair(registration, found);
    // Success means that the expected record is present now, whatever the write or the tool
    // reported.
    const std::vector<PluginRecord> after = ourRecords(registration);
    const bool ok = std::find(after.begin(), after.end(), registration.expected) != after.end();
    log(ok ? LogLevel::info : LogLevel::error,
        "Final Cut plug-in registered (check " + std::to_string(checkNumber) + ", was " + joinedOrNone(was) +
            "): " + (ok ? "ok" : "failed"));
    return ok;
}

std::vector<std::chrono::seconds> seriesSleeps(RegistrationSeries series)
{
    using std::chrono::seconds;
    if (series == RegistrationSeries::single)
        return {seconds(0)};
    // Pauses between checks, not times from the start: leaving out the checks' own duration, they
    // run at 0, 2, 5, 10, 20, 40 and 60 seconds.
    return {seconds(0), seconds(2), seconds(3), seconds(5), seconds(10), seconds(20), seconds(20)};
}

void runRegistrationSeries(const PluginRegistration& registration, RegistrationSeries series, const Sleep& sleep)
{
    int number = 0;
    for (const std::chrono::seconds pause : seriesSleeps(series)) {
        if (pause.count() > 0)
            sleep(pause);
        // The result is not used to stop early, so a record that changes later in the series is
        // still noticed. Checks that find everything right log nothing.
        checkPluginRegistration(registration, ++number);
    }
}

} // namespace platform::system
