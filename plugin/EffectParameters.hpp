#pragma once
// The three effects' parameter sets, created once per instance through the host's creation
// interface, their popup menus, and the re-hiding of the linked effects' hidden parameters.

#include <string>
#include <vector>

#include "platform/fxplug/FxParameterAPIs.hpp"
#include "platform/fxplug/FxTypes.hpp"

namespace EffectParameters {

std::vector<std::string> InputGammaMenu();
std::vector<std::string> InputColorSpaceMenu();
std::vector<std::string> OutputGammaMenu();

// Code 5, "Unable to add Quorin Pro controls" (when an error is asked for); answers false.
bool ParameterError(platform::fxplug::FxError* error);
// Code 14, "Unable to obtain an FxPlug API Object"; answers false.
bool NoAPIError(platform::fxplug::FxError* error);

bool AddHeader(platform::fxplug::FxParameterCreationAPI_v5& api);
bool AddSpacer(platform::fxplug::FxParameterCreationAPI_v5& api);

// Each stops at the first parameter the host refuses; what was created stays.
bool addFilterParameters(platform::fxplug::FxParameterCreationAPI_v5* api, platform::fxplug::FxError* error);
bool addClipParameters(platform::fxplug::FxParameterCreationAPI_v5* api, platform::fxplug::FxError* error);
bool addTimelineParameters(platform::fxplug::FxParameterCreationAPI_v5* api, platform::fxplug::FxError* error);

void hideClipParameters(platform::fxplug::FxParameterSettingAPI_v5* api);
void hideTimelineParameters(platform::fxplug::FxParameterSettingAPI_v5* api);

} // namespace EffectParameters
