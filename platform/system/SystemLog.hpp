#pragma once
// Reading our own lines back from the system log for a diagnostics package.

#include <chrono>
#include <string>
#include <vector>

namespace platform::system {

inline constexpr std::chrono::seconds kSystemLogTimeout{120};
inline constexpr const char* kJournalctl = "/usr/bin/journalctl";

// The arguments that ask journalctl for the last six hours of lines under our ident.
std::vector<std::string> systemLogArguments();

// The extract as text; when the tool is missing, cannot start or times out, a line that says so
// (after whatever it wrote before the time-out).
std::string systemLogExtract(const std::string& journalctl = kJournalctl,
                             std::chrono::milliseconds timeout = kSystemLogTimeout);

} // namespace platform::system
