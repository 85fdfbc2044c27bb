#pragma once
// The host's parameter interfaces: creating an effect's parameters once, reading their values at a
// time and changing them. Parameters are named by the effect's own 32-bit ids.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fxplug/FxTypes.hpp"

namespace platform::fxplug {

// Parameter flag bits.
enum FxParameterFlags : uint32_t {
    kFxParameterFlag_DEFAULT = 0,
    kFxParameterFlag_NOT_ANIMATABLE = 1,
    kFxParameterFlag_HIDDEN = 2,
    kFxParameterFlag_CUSTOM_UI = 64,
    kFxParameterFlag_USE_FULL_VIEW_WIDTH = 2048,
};

enum class FxParameterKind { floatSlider, toggle, popup, pushButton, point, string, custom };

class FxParameterCreationAPI_v5 {
public:
    static constexpr std::string_view kProtocol = "FxParameterCreationAPI_v5";
    virtual ~FxParameterCreationAPI_v5() = default;

    // Each answers false when the host refuses the parameter (an id used twice, for one).
    virtual bool addFloatSliderWithName(std::string_view name, uint32_t parameterID, double defaultValue,
                                        double parameterMin, double parameterMax, double sliderMin, double sliderMax,
                                        double delta, uint32_t flags) = 0;
    virtual bool addToggleButtonWithName(std::string_view name, uint32_t parameterID, bool defaultValue,
                                         uint32_t flags) = 0;
    virtual bool addPopupMenuWithName(std::string_view name, uint32_t parameterID, int32_t defaultValue,
                                      const std::vector<std::string>& menuEntries, uint32_t flags) = 0;
    // Pressing the button calls the effect's performAction with the selector.
    virtual bool addPushButtonWithName(std::string_view name, uint32_t parameterID, std::string_view selector,
                                       uint32_t flags) = 0;
    // A point in the image's normalised coordinates (0...1 each).
    virtual bool addPointParameterWithName(std::string_view name, uint32_t parameterID, double defaultX,
                                           double defaultY, uint32_t flags) = 0;
    virtual bool addStringParameterWithName(std::string_view name, uint32_t parameterID, std::string_view defaultValue,
                                            uint32_t flags) = 0;
    // A parameter shown by the effect's own view (FxCustomParameterViewHost_v2); its value is text.
    virtual bool addCustomParameterWithName(std::string_view name, uint32_t parameterID, std::string_view defaultValue,
                                            uint32_t flags) = 0;
};

// Reads answer false, and leave the out value alone, when the parameter is missing or of
// another kind.
class FxParameterRetrievalAPI_v6 {
public:
    static constexpr std::string_view kProtocol = "FxParameterRetrievalAPI_v6";
    virtual ~FxParameterRetrievalAPI_v6() = default;

    virtual bool getFloatValue(double& value, uint32_t parameterID, const FxTime& time) const = 0;
    virtual bool getBoolValue(bool& value, uint32_t parameterID, const FxTime& time) const = 0;
    // Popup menus: the index of the chosen entry.
    virtual bool getIntValue(int32_t& value, uint32_t parameterID, const FxTime& time) const = 0;
    virtual bool getXValue(double& x, double& y, uint32_t parameterID, const FxTime& time) const = 0;
    virtual bool getStringParameterValue(std::string& value, uint32_t parameterID) const = 0;
    virtual bool getCustomParameterValue(std::string& value, uint32_t parameterID, const FxTime& time) const = 0;
    virtual bool getParameterFlags(uint32_t& flags, uint32_t parameterID) const = 0;
};

// Writes answer false when the host refuses them: a missing parameter, another kind, a value
// outside its range, or a change outside a host call or an action bracket.
class FxParameterSettingAPI_v5 {
public:
    static constexpr std::string_view kProtocol = "FxParameterSettingAPI_v5";
    virtual ~FxParameterSettingAPI_v5() = default;

    virtual bool setFloatValue(double value, uint32_t parameterID, const FxTime& time) = 0;
    virtual bool setBoolValue(bool value, uint32_t parameterID, const FxTime& time) = 0;
    virtual bool setIntValue(int32_t value, uint32_t parameterID, const FxTime& time) = 0;
    virtual bool setXValue(double x, double y, uint32_t parameterID, const FxTime& time) = 0;
    virtual bool setStringParameterValue(std::string_view value, uint32_t parameterID) = 0;
    virtual bool setCustomParameterValue(std::string_view value, uint32_t parameterID, const FxTime& time) = 0;
    virtual bool setParameterFlags(uint32_t flags, uint32_t parameterID) = 0;
};

// Changes an effect makes on its own (from its views, a button or a timer) are bracketed by
// startAction and endAction, made at the action's current time.
class FxCustomParameterActionAPI_v4 {
public:
    static constexpr std::string_view kProtocol = "FxCustomParameterActionAPI_v4";
    virtual ~FxCustomParameterActionAPI_v4() = default;

    // The sender is whatever object acts (the effect or one of its views); brackets nest.
    virtual void startAction(const void* sender) = 0;
    virtual void endAction(const void* sender) = 0;
    virtual FxTime currentTime() const = 0;
};

} // namespace platform::fxplug
