#pragma once
// The application log: one plain-text log per user that every part of the application reports
// noteworthy events and failures to. Lines are written in call order on the log's own serial queue;
// callers never wait. Uncaught exceptions and fatal signals write their call stack to the log.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Diagnostics {

// The log folder, fixed on first use: "Library/Logs/Quorin Pro" of the home folder.
const std::filesystem::path& folder();
// folder() / "Quorin Pro.log".
std::filesystem::path logFile();

// Process names of the application, the plug-in service and the plug-in wrapper, in this order.
inline constexpr std::array<std::string_view, 3> processes{"QuorinPro", "QuorinProService", "QuorinProCST"};

// What the version text is made of; each may be missing.
struct BundleInfo {
    std::optional<std::string> shortVersion;
    std::optional<std::string> version;
    std::optional<std::string> identifier;
};
// The running application's values, fixed at build time.
BundleInfo mainBundleInfo();
// "1.4 (212, com.quorinpro.app)", or "1.4 (com.quorinpro.app)" when the build equals the short
// version; a missing value reads "?".
std::string appVersion(const BundleInfo& info);
std::string appVersion();

// Logs the first line, naming the version and the operating system, and installs the handlers that
// write an uncaught exception or a fatal signal with its call stack. Called once, early in main.
void start();

// Appends the message as one line, asynchronously; returns at once. Callable from any thread.
void log(std::string message);

// Logs "Error: " + text and returns the text unchanged.
std::string problem(std::string text);

// Moves a data file that could not be read out of the way, within its folder, as
// "<name>.unreadable-<yyyyMMddTHHmmss>" (with "-2", "-3", ... appended while that name is taken),
// and logs it. Does nothing when no file exists there; a failed move is logged and leaves the file.
void setAside(const std::filesystem::path& file, std::string_view because);

// Waits until every line logged before the call is in the file.
void flush();

} // namespace Diagnostics
