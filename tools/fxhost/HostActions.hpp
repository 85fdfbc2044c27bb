#pragma once
// The host's action bracket and the rule it enforces: an effect changes parameters only inside a
// host call (on that call's thread) or while an action bracket is open.

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/fxplug/FxParameterAPIs.hpp"

namespace fxhost {

// Marks the current thread as inside a host call for the life of the object.
class HostCallScope {
public:
    HostCallScope();
    ~HostCallScope();
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;

    static bool active();
};

class HostActions final : public platform::fxplug::FxCustomParameterActionAPI_v4 {
public:
    struct Event {
        bool start = false;
        const void* sender = nullptr;
        friend bool operator==(const Event&, const Event&) = default;
    };

    void startAction(const void* sender) override;
    // An end without a matching start is ignored (and recorded).
    void endAction(const void* sender) override;
    platform::fxplug::FxTime currentTime() const override;

    void setCurrentTime(const platform::fxplug::FxTime& time);
    int openBrackets() const { return m_open.load(); }
    // Inside a host call or an open bracket.
    bool mayChange() const { return HostCallScope::active() || m_open.load() > 0; }
    std::vector<Event> events() const;

private:
    std::atomic<int> m_open{0};
    mutable std::mutex m_mutex;
    platform::fxplug::FxTime m_time = platform::fxplug::FxTime::zero();
    std::vector<Event> m_events;
};

} // namespace fxhost
