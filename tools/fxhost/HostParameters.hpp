#pragma once
// The host's parameter store: the parameters an effect instance created, their values and flags,
// behind the creation, retrieval and setting interfaces. Values are not animated: one value per
// parameter, whatever the time. Safe to use from several threads.

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/fxplug/FxParameterAPIs.hpp"

namespace fxhost {

struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

// monostate for push buttons, which hold no value.
using ParameterValue = std::variant<std::monostate, double, bool, int32_t, Point, std::string>;

struct Parameter {
    uint32_t id = 0;
    std::string name;
    platform::fxplug::FxParameterKind kind = platform::fxplug::FxParameterKind::floatSlider;
    uint32_t flags = 0;
    ParameterValue defaultValue;
    ParameterValue value;
    double minimum = 0.0, maximum = 0.0, sliderMinimum = 0.0, sliderMaximum = 0.0, delta = 0.0;
    std::vector<std::string> menuEntries{};
    std::string selector{};

    friend bool operator==(const Parameter&, const Parameter&) = default;
};

const char* kindName(platform::fxplug::FxParameterKind kind);

class HostParameters final : public platform::fxplug::FxParameterCreationAPI_v5,
                             public platform::fxplug::FxParameterRetrievalAPI_v6,
                             public platform::fxplug::FxParameterSettingAPI_v5 {
public:
    // Whether the effect may change values now (inside a host call or an action bracket).
    using ChangePolicy = std::function<bool()>;
    explicit HostParameters(ChangePolicy mayChange);

    // Creation is open only while the host asks the effect for its parameters.
    void setCreationOpen(bool open);
    // Makes the host refuse to create this id (to see how an effect copes).
    void refuseCreation(uint32_t parameterID);

    // The parameters in creation order.
    std::vector<Parameter> parameters() const;
    std::optional<Parameter> parameter(uint32_t parameterID) const;
    // By id text ("21") or by name; nothing when neither matches.
    std::optional<Parameter> find(std::string_view idOrName) const;
    // The host's (the user's) own change, with the same checks as the effect's but no policy.
    // False and why when the value does not fit the parameter.
    bool assign(uint32_t parameterID, const ParameterValue& value, std::string& error);

    // FxParameterCreationAPI_v5
    bool addFloatSliderWithName(std::string_view name, uint32_t parameterID, double defaultValue, double parameterMin,
                                double parameterMax, double sliderMin, double sliderMax, double delta,
                                uint32_t flags) override;
    bool addToggleButtonWithName(std::string_view name, uint32_t parameterID, bool defaultValue,
                                 uint32_t flags) override;
    bool addPopupMenuWithName(std::string_view name, uint32_t parameterID, int32_t defaultValue,
                              const std::vector<std::string>& menuEntries, uint32_t flags) override;
    bool addPushButtonWithName(std::string_view name, uint32_t parameterID, std::string_view selector,
                               uint32_t flags) override;
    bool addPointParameterWithName(std::string_view name, uint32_t parameterID, double defaultX, double defaultY,
                                   uint32_t flags) override;
    bool addStringParameterWithName(std::string_view name, uint32_t parameterID, std::string_view defaultValue,
                                    uint32_t flags) override;
    bool addCustomParameterWithName(std::string_view name, uint32_t parameterID, std::string_view defaultValue,
                                    uint32_t flags) override;

    // FxParameterRetrievalAPI_v6
    bool getFloatValue(double& value, uint32_t parameterID, const platform::fxplug::FxTime& time) const override;
    bool getBoolValue(bool& value, uint32_t parameterID, const platform::fxplug::FxTime& time) const override;
    bool getIntValue(int32_t& value, uint32_t parameterID, const platform::fxplug::FxTime& time) const override;
    bool getXValue(double& x, double& y, uint32_t parameterID, const platform::fxplug::FxTime& time) const override;
    bool getStringParameterValue(std::string& value, uint32_t parameterID) const override;
    bool getCustomParameterValue(std::string& value, uint32_t parameterID,
                                 const platform::fxplug::FxTime& time) const override;
    bool getParameterFlags(uint32_t& flags, uint32_t parameterID) const override;

    // FxParameterSettingAPI_v5
    bool setFloatValue(double value, uint32_t parameterID, const platform::fxplug::FxTime& time) override;
    bool setBoolValue(bool value, uint32_t parameterID, const platform::fxplug::FxTime& time) override;
    bool setIntValue(int32_t value, uint32_t parameterID, const platform::fxplug::FxTime& time) override;
    bool setXValue(double x, double y, uint32_t parameterID, const platform::fxplug::FxTime& time) override;
    bool setStringParameterValue(std::string_view value, uint32_t parameterID) override;
    bool setCustomParameterValue(std::string_view value, uint32_t parameterID,
                                 const platform::fxplug::FxTime& time) override;
    bool setParameterFlags(uint32_t flags, uint32_t parameterID) override;

private:
    bool add(Parameter parameter);
    template<class T> bool get(T& out, uint32_t parameterID, platform::fxplug::FxParameterKind kind) const;
    bool set(uint32_t parameterID, platform::fxplug::FxParameterKind kind, ParameterValue value);
    Parameter* locked(uint32_t parameterID);
    const Parameter* locked(uint32_t parameterID) const;

    ChangePolicy m_mayChange;
    mutable std::mutex m_mutex;
    bool m_creationOpen = false;
    std::set<uint32_t> m_refused;
    std::vector<Parameter> m_parameters;
};

// Why the value does not fit the parameter; empty when it does.
std::string misfit(const Parameter& parameter, const ParameterValue& value);

} // namespace fxhost
