#pragma once
// The host's timing: the effect's input starts at an in point on the timeline, so a render time t
// is the timeline time inPoint + t.

#include "platform/fxplug/FxTimingAPI.hpp"

namespace fxhost {

class HostTiming final : public platform::fxplug::FxTimingAPI_v4 {
public:
    HostTiming(platform::fxplug::FxTime inPoint, platform::fxplug::FxTime frameDuration);

    bool timelineTimeFromInputTime(platform::fxplug::FxTime& timelineTime,
                                   const platform::fxplug::FxTime& inputTime) const override;
    void inPointTimeOfTimelineForEffect(platform::fxplug::FxTime& inPoint) const override;
    void frameDuration(platform::fxplug::FxTime& duration) const override;

private:
    platform::fxplug::FxTime m_inPoint;
    platform::fxplug::FxTime m_frameDuration;
};

} // namespace fxhost
