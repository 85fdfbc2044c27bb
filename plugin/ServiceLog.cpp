#include "plugin/ServiceLog.hpp"

#include <mutex>
#include <string>

#include <syslog.h>

namespace ServiceLog {

namespace {

struct Sink {
    std::mutex mutex;
    std::function<void(const std::string&)> function;
};

Sink& sink()
{
    static Sink shared;
    return shared;
}

} // namespace

void write(std::string_view line)
{
    std::function<void(const std::string&)> function;
    {
        const std::lock_guard lock(sink().mutex);
        function = sink().function;
    }
    const std::string text(line);
    if (function) {
        function(text);
        return;
    }
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("Quorin Pro", LOG_PID, LOG_USER); });
    syslog(LOG_NOTICE, "%s", text.c_str());
}

void setSink(std::function<void(const std::string&)> function)
{
    const std::lock_guard lock(sink().mutex);
    sink().function = std::move(function);
}

} // namespace ServiceLog
