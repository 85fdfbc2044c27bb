/*
 * The constructor installs a sink that appends each message to a list under a mutex, and readers
 * get copies of that list, so it can be inspected while other threads log. Nested captures must
 * end in reverse order, as each puts back the sink it replaced.
 */
#pragma once
// Captures the lines of the process's log sink while in scope, then restores the previous sink.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/Log.hpp"

namespace testing_support {

class LogCapture {
public:
    struct Line {
        platform::system::LogLevel level;
        std::string text;
        bool operator==(const Line&) const = default;
    };

    LogCapture()
        : m_previous(platform::system::setLogSink([this](platform::system::LogLevel level, std::string_view text) {
              const std::lock_guard lock(m_mutex);
              m_lines.push_back({level, std::string(text)});
          }))
    {
    }
    ~LogCapture() { platform::system::setLogSink(std::move(m_previous)); }
    // The installed sink holds this object's address, and a copy would restore the previous sink a
    // second time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        // lines() takes the lock itself; holding the non-recursive mutex here as well would
        // deadlock.
        for (const Line& line : lines())
            result.push_back(line.text);
        return result;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    // Must stay last: its initialiser installs the sink, which may run at once and needs the mutex
    // and list already constructed.
    platform::system::LogSink m_previous;
};

} // namespace testing_support
