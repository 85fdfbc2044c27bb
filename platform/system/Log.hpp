#pragma once
// The process's one log sink. Lines go to syslog(3) under the ident "Quorin Pro" until a process
// routes them elsewhere: the application hands them to its own log, tests capture them.

#include <functional>
#include <string_view>

namespace platform::system {

enum class LogLevel { error, warning, info };

// One line, without a trailing newline. Safe from any thread.
void log(LogLevel level, std::string_view line);
inline void log(std::string_view line) { log(LogLevel::info, line); }

using LogSink = std::function<void(LogLevel level, std::string_view line)>;

// Routes every later line to `sink` (an empty sink restores syslog) and returns the sink it
// replaces. The sink is called outside the layer's lock, so it may replace the sink.
LogSink setLogSink(LogSink sink);

// The ident of the system log's lines.
inline constexpr const char* kLogIdent = "Quorin Pro";

} // namespace platform::system
