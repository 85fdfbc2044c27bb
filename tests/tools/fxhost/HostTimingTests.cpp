/*
 * Checks the host's time conversion and which interfaces an instance offers, both steered by the
 * HostOptions it is made with. An interface that is switched off must come back as null from
 * apiFor, and the effect must cope with that.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/fxplug/FxRemoteWindowAPI.hpp"
#include "tests/tools/fxhost/TestEffectFixture.hpp"
#include "tools/fxhost/HostTiming.hpp"

using namespace fxhost;
using namespace platform::fxplug;

TEST(HostTiming, InputTimesSitAfterTheInPoint)
{
    HostOptions options;
    // The in point is added to the input time: 10 + 2.5 gives 12.5 on the timeline.
    options.inPointSeconds = 10.0;
    const auto instance = test_effect::makeInstance(options);
    const auto* timing = apiFor<FxTimingAPI_v4>(&instance->apiManager());
    ASSERT_NE(timing, nullptr);
    FxTime timeline;
    ASSERT_TRUE(timing->timelineTimeFromInputTime(timeline, FxTime::fromSeconds(2.5)));
    EXPECT_DOUBLE_EQ(timeline.seconds(), 12.5);
    FxTime inPoint;
    timing->inPointTimeOfTimelineForEffect(inPoint);
    EXPECT_DOUBLE_EQ(inPoint.seconds(), 10.0);
    // A default-made FxTime is not time zero but an invalid time, so the conversion must fail.
    EXPECT_FALSE(timing->timelineTimeFromInputTime(timeline, FxTime{})) << "an invalid time has no timeline time";
}

TEST(HostTiming, InterfacesTheHostLeavesOutAreAbsent)
{
    HostOptions options;
    options.timing = false;
    options.actions = false;
    const auto instance = test_effect::makeInstance(options);
    EXPECT_EQ(apiFor<FxTimingAPI_v4>(&instance->apiManager()), nullptr);
    EXPECT_EQ(apiFor<FxCustomParameterActionAPI_v4>(&instance->apiManager()), nullptr);
    EXPECT_EQ(apiFor<FxRemoteWindowAPI>(&instance->apiManager()), nullptr) << "no windows were offered";
    // Leaving out some interfaces does not take the others away.
    EXPECT_NE(apiFor<FxParameterRetrievalAPI_v6>(&instance->apiManager()), nullptr);
    EXPECT_EQ(apiFor<FxTimingAPI_v4>(nullptr), nullptr);
    // The button still runs; without the action interface it changes nothing.
    ASSERT_TRUE(instance->press(test_effect::kBump));
    // The button's handler returns before it reads or writes when an interface is missing, so Gain
    // keeps its default of 1. The press still succeeds, as it reports that the button ran and not
    // that a value changed.
    EXPECT_EQ(std::get<double>(instance->parameters().parameter(test_effect::kGain)->value), 1.0);
}
