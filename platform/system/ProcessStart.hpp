#pragma once
// When a running process was started, in seconds since 1 January 1970, read from /proc: the
// process's start in clock ticks after boot and the boot time of the machine.

#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace platform::system {

// The start of the process whose /proc/<pid>/stat text is `stat`, on a machine whose /proc/stat
// text is `machine`; none when either text lacks its field.
std::optional<double> processStartFromStat(std::string_view stat, std::string_view machine, long ticksPerSecond);

// The start of process `pid` under the given root ("/" for the running machine); none when the
// process is gone or its files cannot be read.
std::optional<double> processStart(pid_t pid, const std::filesystem::path& root = "/");

} // namespace platform::system
