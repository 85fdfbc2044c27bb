#pragma once
// The log file itself: where it lies in its folder, the form of a line, the rotation, and the
// writer that appends one line. The writer never reports a failure: a line that cannot be written
// is lost.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace Diagnostics {

inline constexpr std::string_view kLogName = "Quorin Pro.log";
inline constexpr std::string_view kOlderLogName = "Quorin Pro.1.log";
// A log larger than this is moved to kOlderLogName before the next line is written.
inline constexpr std::uintmax_t kRotationSize = 1'000'000;

// "2026-03-05T14:07:09+01:00" (or "...Z" at offset 0): the moment in local time with the zone's offset.
std::string timestamp(std::time_t moment);
// "20260305T140709": the moment in local time, without separators or zone.
std::string compactTimestamp(std::time_t moment);

// The zone offset, in seconds east of UTC, that local time had at the moment.
long localOffset(std::time_t moment);

// Writes the ISO 8601 form of (moment, offset) into out without allocating, so that a signal
// handler can use it; returns the number of characters (at most kTimestampCapacity - 1).
inline constexpr size_t kTimestampCapacity = 32;
size_t formatTimestamp(std::time_t moment, long offset, char (&out)[kTimestampCapacity]);

// Appends "<timestamp>  <message>\n" to the log in folder, creating the folder (mode 0700) and
// rotating first when the current file is over kRotationSize. Returns true when the line started a
// new file (the first line, or the first after a rotation).
bool writeLine(const std::filesystem::path& folder, std::string_view message);

} // namespace Diagnostics
