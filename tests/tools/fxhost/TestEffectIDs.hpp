#pragma once
// The test effect's parameter ids and error codes, shared by the effect and its tests.

#include <cstdint>

#include "platform/fxplug/FxTypes.hpp"

namespace test_effect {

enum ParameterID : uint32_t {
    kGain = 1,
    kInvert = 2,
    kChannel = 3,
    kCenter = 4,
    kLabel = 5,
    kBump = 6,
    kFail = 7,
    kRadius = 8,
    kSwatch = 9,
    kBumpFromThread = 10,
    kOpenWindow = 11,
};

enum ErrorCode : int {
    kToldToFail = platform::fxplug::kFxError_ThirdPartyDeveloperStart + 1,
    kSourceTooSmall = platform::fxplug::kFxError_ThirdPartyDeveloperStart + 2,
    kNoRetrieval = platform::fxplug::kFxError_ThirdPartyDeveloperStart + 20,
    kInvalidState = platform::fxplug::kFxError_InvalidParameter,
};

inline constexpr const char* kLibraryEntryMostConcurrent = "FxTestEffectMostConcurrentRenders";

} // namespace test_effect
