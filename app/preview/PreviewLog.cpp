/*
 * Passes each line to a replaceable function, or to standard error while none is set.
 */
#include "app/preview/PreviewLog.hpp"

#include <iostream>
#include <mutex>

namespace preview {
namespace {

struct Sink {
    std::mutex lock;
    std::function<void(const std::string&)> write;
};

Sink& sink()
{
    static Sink instance;
    return instance;
}

} // namespace

void setLogSink(std::function<void(const std::string&)> write)
{
    const std::lock_guard guard(sink().lock);
    sink().write = std::move(write);
}

void log(const std::string& line)
{
    std::function<void(const std::string&)> write;
    {
        // The function is copied under the lock and called outside it, so a sink that logs or
        // replaces the sink does not deadlock.
        const std::lock_guard guard(sink().lock);
        write = sink().write;
    }
    if (write)
        write(line);
    else
        std::cerr << line << '\n';
}

} // namespace preview
