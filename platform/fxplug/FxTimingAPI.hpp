#pragma once
// The host's timing interface: where the effect's input sits on the host timeline.

#include <string_view>

#include "platform/fxplug/FxTypes.hpp"

namespace platform::fxplug {

class FxTimingAPI_v4 {
public:
    static constexpr std::string_view kProtocol = "FxTimingAPI_v4";
    virtual ~FxTimingAPI_v4() = default;

    // The timeline time of an input (render) time; false when the host cannot convert.
    virtual bool timelineTimeFromInputTime(FxTime& timelineTime, const FxTime& inputTime) const = 0;
    // The effect's in point on the host timeline.
    virtual void inPointTimeOfTimelineForEffect(FxTime& inPoint) const = 0;
    // The length of one frame of the timeline.
    virtual void frameDuration(FxTime& duration) const = 0;
};

} // namespace platform::fxplug
