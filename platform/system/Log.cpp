/*
 * Sends each line to the installed sink or, when there is none, to syslog. One mutex guards the
 * sink, which log copies out and setLogSink swaps.
 */
#include "platform/system/Log.hpp"

#include <mutex>
#include <string>
#include <utility>

#include <syslog.h>

namespace platform::system {
namespace {

struct SinkSlot {
    std::mutex mutex;
    LogSink sink;
};

SinkSlot& slot()
{
    static SinkSlot instance;
    return instance;
}

int priority(LogLevel level)
{
    switch (level) {
    case LogLevel::error: return LOG_ERR;
    case LogLevel::warning: return LOG_WARNING;
    case LogLevel::info: break;
    }
    return LOG_INFO;
}

void toSyslog(LogLevel level, std::string_view line)
{
    static std::once_flag opened;
    // openlog may keep the ident pointer instead of a copy, so the ident must outlive the logging.
    std::call_once(opened, [] { openlog(kLogIdent, LOG_PID, LOG_USER); });
    // A string_view need not be terminated, and "%s" keeps percent signs in the line from acting
    // as a format.
    const std::string text(line);
    syslog(priority(level), "%s", text.c_str());
}

} // namespace

void log(LogLevel level, std::string_view line)
{
    LogSink sink;
    {
        // Because the call uses a copy, a replaced sink may still be running after setLogSink
        // returns.
        const std::lock_guard lock(slot().mutex);
        sink = slot().sink;
    }
    if (sink)
        sink(level, line);
    else
        toSyslog(level, line);
}

LogSink setLogSink(LogSink sink)
{
    const std::lock_guard lock(slot().mutex);
    return std::exchange(slot().sink, std::move(sink));
}

} // namespace platform::system
