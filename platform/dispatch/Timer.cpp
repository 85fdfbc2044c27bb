/*
 * Wraps a precise Qt timer whose action can be replaced, and reads the steady clock.
 */
#include "platform/dispatch/Timer.hpp"

#include <QTimer>
#include <chrono>
#include <cmath>

namespace platform::dispatch {

RepeatingTimer::RepeatingTimer() : m_timer(std::make_unique<QTimer>()) { m_timer->setTimerType(Qt::PreciseTimer); }

RepeatingTimer::~RepeatingTimer() = default;

void RepeatingTimer::start(double seconds, std::function<void()> tick)
{
    m_timer->stop();
    // Without this the earlier tick would stay connected and run alongside the new one.
    m_timer->disconnect();
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), std::move(tick));
    // At least 1 ms, since a Qt timer of 0 fires on every pass of the event loop: 0.0004 s rounds
    // to 0 and becomes 1.
    m_timer->start(std::max(1, int(std::lround(seconds * 1000.0))));
}

void RepeatingTimer::stop() { m_timer->stop(); }

bool RepeatingTimer::isActive() const { return m_timer->isActive(); }

double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace platform::dispatch
