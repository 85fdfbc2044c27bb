/*
 * Answers timing questions from an in point and a frame duration fixed at construction, adding the
 * in point to input times.
 */
#include "tools/fxhost/HostTiming.hpp"

namespace fxhost {

using platform::fxplug::FxTime;

HostTiming::HostTiming(FxTime inPoint, FxTime frameDuration) : m_inPoint(inPoint), m_frameDuration(frameDuration) { }

bool HostTiming::timelineTimeFromInputTime(FxTime& timelineTime, const FxTime& inputTime) const
{
    if (!inputTime.isNumeric() || !m_inPoint.isNumeric())
        return false;
    const int32_t scale = inputTime.timescale;
    // Seconds are added, then expressed in the input's timescale: in point 10 s and input 2 s give
    // 12 s.
    timelineTime = FxTime::fromSeconds(m_inPoint.seconds() + inputTime.seconds(), scale);
    return timelineTime.isNumeric();
}

void HostTiming::inPointTimeOfTimelineForEffect(FxTime& inPoint) const { inPoint = m_inPoint; }

void HostTiming::frameDuration(FxTime& duration) const { duration = m_frameDuration; }

} // namespace fxhost
