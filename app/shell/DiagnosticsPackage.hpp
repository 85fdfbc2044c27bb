#pragma once
// The diagnostics package: a folder in a new working folder of the temporary folder with the
// summary of the system and the installation ("info.txt"), the application's two logs, six hours
// of the system log and the core dumps of the last thirty days ("Crashes"), and its zip beside it.
// Versions and logs only: no picture, project or still goes in.

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace Diagnostics {

// The zip could not be made.
class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
inline constexpr const char* kNoPackageText = "Could not create the diagnostics file";

// What the summary says, gathered from the running system.
struct SummaryFacts {
    std::chrono::system_clock::time_point now;
    std::string appVersion;
    std::string appPath;
    std::string system;
    std::string machine;
    std::string gpu = "?";
    std::vector<std::string> displays;
    std::string installedPlugin; // empty when it cannot be read
    std::vector<std::string> pluginRecords;
    std::vector<std::string> panelRecords;
};
SummaryFacts gatherSummaryFacts();
// Lines joined by line feeds, without a final one.
std::string summaryText(const SummaryFacts& facts);
std::string summary();

struct PackageTools {
    std::string journalctl = "/usr/bin/journalctl";
    std::string coredumpctl = "/usr/bin/coredumpctl";
    std::chrono::milliseconds timeout{120000};
};

// "Quorin Pro Diagnostics " + the local time as "yyyy-MM-dd HH.mm".
std::string packageName(std::chrono::system_clock::time_point now);

// Builds the package in a new working folder under `temporary` and returns its zip. Slow: call it
// off the main thread. Throws std::filesystem::filesystem_error when the folder, "info.txt" or
// "system-log.txt" cannot be written, and PackageError when no zip was made.
std::filesystem::path makePackage(const std::string& summaryText, const std::filesystem::path& temporary,
                                  const PackageTools& tools = {});
std::filesystem::path makePackage();

} // namespace Diagnostics
