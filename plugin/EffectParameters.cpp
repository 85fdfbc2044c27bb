/*
 * Builds each effect's parameters as a sequence of small creation steps and runs them against the
 * host's creation interface until one is refused. The step factories capture names, flags and
 * ranges, so the filter and clip effects share them and differ in order and visibility. The id
 * constants tie creation to the two hide functions, which set the hidden flags again on the same
 * ids. With a null interface the add functions report an error, while the hide functions do
 * nothing.
 */
#include "plugin/EffectParameters.hpp"

#include <array>
#include <functional>

#include "plugin/EffectParameterIDs.hpp"
#include "plugin/MirandelCatalog.hpp"

namespace EffectParameters {
namespace {

using namespace EffectParameterIDs;
using platform::fxplug::FxParameterCreationAPI_v5;

// The fixed entry takes index 0, so the name at position n of the span ends up at menu index n +
// 1. Three names give four entries, 0 to 3.
std::vector<std::string> menu(std::string_view first, std::span<const std::string_view> names)
{
    std::vector<std::string> entries{std::string(first)};
    for (std::string_view name : names)
        entries.emplace_back(name);
    return entries;
}

// Creation steps run in order until the host refuses one.
using Step = std::function<bool(FxParameterCreationAPI_v5&)>;

// The vector's order is the order in which the host receives the parameters. An empty list counts
// as success.
bool runSteps(FxParameterCreationAPI_v5& api, const std::vector<Step>& steps)
{
    for (const Step& step : steps)
        if (!step(api))
            return false;
    return true;
}

// One step for three menus: && stops at the first refusal, so a refused input gamma also leaves
// the color space and output menus uncreated.
Step popups(uint32_t flags)
{
    return [flags](FxParameterCreationAPI_v5& api) {
        return api.addPopupMenuWithName("Input Gamma", kInputGamma, 0, InputGammaMenu(), flags) &&
            api.addPopupMenuWithName("Input Color Space", kInputColorSpace, 0, InputColorSpaceMenu(), flags) &&
            api.addPopupMenuWithName("Output Gamma", kOutputGamma, 0, OutputGammaMenu(), flags);
    };
}

Step soften(uint32_t flags)
{
    return [flags](FxParameterCreationAPI_v5& api) {
        return api.addToggleButtonWithName("Soften Highlights", kSoften, true, flags);
    };
}

Step exposure(uint32_t flags)
{
    // The value may run from -8 to 8 while the slider spans -5 to 5, so 7 is a valid exposure that
    // lies beyond the slider's end.
    return [flags](FxParameterCreationAPI_v5& api) {
        return api.addFloatSliderWithName("Exposure (EV)", kExposure, 0, -8, 8, -5, 5, 0.01, flags);
    };
}

// Low and high are passed twice, so the slider covers the whole value range. The step keeps the
// name as a bare pointer: pass a string literal or something else that outlives the steps.
Step slider(const char* name, uint32_t id, double value, double low, double high)
{
    return [=](FxParameterCreationAPI_v5& api) {
        return api.addFloatSliderWithName(name, id, value, low, high, low, high, 0.01, kHiddenFixed);
    };
}

// Each button uses the same id and selector, so one effect can hold only one of them.
Step button(const char* name)
{
    return [name](FxParameterCreationAPI_v5& api) {
        return api.addPushButtonWithName(name, kButton, kButtonSelector, kNotAnimatableFlag);
    };
}

} // namespace

std::vector<std::string> InputGammaMenu()
{
    return menu(MirandelCatalog::kInputGammaHostEntry, MirandelCatalog::MirandelTransferNames());
}

std::vector<std::string> InputColorSpaceMenu()
{
    return menu(MirandelCatalog::kInputColorSpaceNativeEntry, MirandelCatalog::MirandelGamutNames());
}

// No fixed entry is put in front here, so menu index and catalog index are the same.
std::vector<std::string> OutputGammaMenu()
{
    return {MirandelCatalog::kOutputGammaEntries.begin(), MirandelCatalog::kOutputGammaEntries.end()};
}

// Passes on the false of setError, which lets callers end with "return ParameterError(error)" or
// append it after "||".
bool ParameterError(platform::fxplug::FxError* error)
{
    return platform::fxplug::setError(error, platform::fxplug::kFxError_InvalidParameter,
                                      "Unable to add Quorin Pro controls");
}

bool NoAPIError(platform::fxplug::FxError* error)
{
    return platform::fxplug::setError(error, platform::fxplug::kFxError_APIUnavailable,
                                      "Unable to obtain an FxPlug API Object");
}

bool AddHeader(FxParameterCreationAPI_v5& api)
{
    return api.addCustomParameterWithName("Quorin Pro", kHeader, "", kCustomRow);
}

bool AddSpacer(FxParameterCreationAPI_v5& api) { return api.addCustomParameterWithName("", kVersion, "", kCustomRow); }

bool addFilterParameters(FxParameterCreationAPI_v5* api, platform::fxplug::FxError* error)
{
    if (!api)
        return NoAPIError(error);
    // Only the first two refusals are reported with an error; the later ones answer NO alone.
    if (!exposure(0)(*api) || !soften(0)(*api))
        return ParameterError(error);
    // These steps go through runSteps without ParameterError, so a refusal leaves the caller's
    // error as it was.
    std::vector<Step> later{popups(0), button("Open Color Wheels")};
    for (size_t i = 0; i < MirandelCatalog::kWheelCount; ++i)
        later.push_back([i](FxParameterCreationAPI_v5& a) {
            return a.addPointParameterWithName(MirandelCatalog::MirandelWheelName(i), MirandelWheelID(i), 0.5, 0.5,
                                               kHiddenFixed);
        });
    return runSteps(*api, later);
}

bool addClipParameters(FxParameterCreationAPI_v5* api, platform::fxplug::FxError* error)
{
    if (!api)
        return NoAPIError(error);
    // The header, button and spacer are the visible part; everything after them is created hidden.
    std::vector<Step> steps{AddHeader,
                            button("Open Quorin Pro"),
                            AddSpacer,
                            popups(kHiddenFixed),
                            soften(kHiddenFixed),
                            exposure(kHiddenFixed),
                            slider("Temperature", kTemperature, 0, -1, 1),
                            slider("Tint", kTint, 0, -1, 1),
                            slider("Contrast", kContrast, 1, 0.5, 2),
                            slider("Saturation", kSaturation, 1, 0, 2),
                            [](FxParameterCreationAPI_v5& a) {
                                return a.addStringParameterWithName("Quorin Pro Grade", kGrade, "", kHidden) &&
                                    a.addStringParameterWithName("Quorin Pro Link", kLink, "", kHidden);
                            }};
    // Wheel i takes the ids 10 + i and 30 + i, for example 12 and 32 for wheel 2. The ids from 20
    // and from 40 belong to other parameters, so an eleventh wheel would collide with them.
    for (size_t i = 0; i < MirandelCatalog::kWheelCount; ++i) {
        const std::string name(MirandelCatalog::MirandelWheelName(i));
        steps.push_back([i, name](FxParameterCreationAPI_v5& a) {
            return a.addPointParameterWithName(name, MirandelWheelID(i), 0.5, 0.5, kHiddenFixed) &&
                a.addFloatSliderWithName(name + " (EV)", MirandelWheelExposureID(i), 0, -4, 4, -4, 4, 0.01,
                                         kHiddenFixed);
        });
    }
    // ParameterError runs only when a step was refused, so here a refusal at any position is
    // reported.
    return runSteps(*api, steps) || ParameterError(error);
}

bool addTimelineParameters(FxParameterCreationAPI_v5* api, platform::fxplug::FxError* error)
{
    if (!api)
        return NoAPIError(error);
    const std::vector<Step> steps{AddHeader, button("Open Quorin Pro"), AddSpacer, [](FxParameterCreationAPI_v5& a) {
                                      return a.addStringParameterWithName("Quorin Pro Timeline", kTimeline, "",
                                                                          kHidden) &&
                                          a.addStringParameterWithName("Quorin Pro Link", kLink, "", kHidden);
                                  }};
    return runSteps(*api, steps) || ParameterError(error);
}

void hideClipParameters(platform::fxplug::FxParameterSettingAPI_v5* api)
{
    if (!api)
        return;
    // These flags must match the ones given at creation. A hidden parameter added to
    // addClipParameters needs its id here too, or it is not hidden again.
    for (uint32_t id :
         {kInputGamma, kInputColorSpace, kOutputGamma, kSoften, kExposure, kTemperature, kTint, kContrast, kSaturation})
        api->setParameterFlags(kHiddenFixed, id);
    api->setParameterFlags(kHidden, kGrade);
    api->setParameterFlags(kHidden, kLink);
    for (size_t i = 0; i < MirandelCatalog::kWheelCount; ++i) {
        api->setParameterFlags(kHiddenFixed, MirandelWheelID(i));
        api->setParameterFlags(kHiddenFixed, MirandelWheelExposureID(i));
    }
}

void hideTimelineParameters(platform::fxplug::FxParameterSettingAPI_v5* api)
{
    if (!api)
        return;
    api->setParameterFlags(kHidden, kTimeline);
    api->setParameterFlags(kHidden, kLink);
}

} // namespace EffectParameters
