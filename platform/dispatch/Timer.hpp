#pragma once
// A repeating timer on the main thread's event loop, and the monotonic clock that times short
// intervals (undo merging, frame pacing). Made, started and stopped on the main thread.

#include <functional>
#include <memory>

class QTimer;

namespace platform::dispatch {

class RepeatingTimer {
public:
    RepeatingTimer();
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // Calls `tick` every `seconds` until stopped; starting again replaces the interval and the action.
    void start(double seconds, std::function<void()> tick);
    void stop();
    bool isActive() const;

private:
    std::unique_ptr<QTimer> m_timer;
};

// Seconds on a clock that never goes back and does not follow changes of the wall clock.
double monotonicSeconds();

} // namespace platform::dispatch
