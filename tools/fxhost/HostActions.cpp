/*
 * Tracks the two things that permit a parameter change: a depth of host calls kept per thread, and
 * a count of open action brackets shared by all threads. The mutex guards the event record and the
 * current time.
 */
#include "tools/fxhost/HostActions.hpp"

namespace fxhost {

namespace {
// A count, not a flag, so leaving a nested scope does not end the outer one.
thread_local int t_hostCalls = 0;
} // namespace

HostCallScope::HostCallScope() { ++t_hostCalls; }
HostCallScope::~HostCallScope() { --t_hostCalls; }
bool HostCallScope::active() { return t_hostCalls > 0; }

void HostActions::startAction(const void* sender)
{
    const std::lock_guard lock(m_mutex);
    ++m_open;
    m_events.push_back({true, sender});
}

void HostActions::endAction(const void* sender)
{
    const std::lock_guard lock(m_mutex);
    // Stopping at zero keeps a stray end from cancelling a later start.
    if (m_open.load() > 0)
        --m_open;
    m_events.push_back({false, sender});
}

platform::fxplug::FxTime HostActions::currentTime() const
{
    const std::lock_guard lock(m_mutex);
    return m_time;
}

void HostActions::setCurrentTime(const platform::fxplug::FxTime& time)
{
    const std::lock_guard lock(m_mutex);
    m_time = time;
}

std::vector<HostActions::Event> HostActions::events() const
{
    const std::lock_guard lock(m_mutex);
    return m_events;
}

} // namespace fxhost
