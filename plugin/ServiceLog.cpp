/*
 * Forwards lines to the platform log, and lets a caller's function take the log's place.
 */
#include "plugin/ServiceLog.hpp"

#include <string>

#include "platform/system/Log.hpp"

namespace ServiceLog {

void write(std::string_view line) { platform::system::log(line); }

void setSink(std::function<void(const std::string&)> function)
{
    // An empty function is not wrapped: the lambda would count as a sink and throw on its first
    // line.
    if (!function) {
        platform::system::setLogSink({});
        return;
    }
    platform::system::setLogSink(
        [function = std::move(function)](platform::system::LogLevel, std::string_view line) {
            // The log level is dropped, and the view is copied into a string the sink may keep.
            function(std::string(line));
        });
}

} // namespace ServiceLog
