#pragma once
// One effect instance in the host: the effect object, the parameters it created and the host
// interfaces it reaches through its API manager.

#include <memory>
#include <optional>
#include <string>

#include "platform/fxplug/FxPrincipal.hpp"
#include "platform/fxplug/FxRemoteWindowAPI.hpp"
#include "tools/fxhost/HostAPIManager.hpp"
#include "tools/fxhost/HostActions.hpp"
#include "tools/fxhost/HostParameters.hpp"
#include "tools/fxhost/HostTiming.hpp"

namespace fxhost {

struct HostOptions {
    bool timing = true;        // offer FxTimingAPI_v4
    bool actions = true;       // offer FxCustomParameterActionAPI_v4
    bool setting = true;       // offer FxParameterSettingAPI_v5
    bool retrieval = true;     // offer FxParameterRetrievalAPI_v6
    bool creation = true;      // offer FxParameterCreationAPI_v5
    double inPointSeconds = 0; // where the effect's input starts on the timeline
};

class EffectInstance {
public:
    // Makes the effect and asks it for its parameters. Throws HostError with the effect's error
    // when it refuses; the host's remote windows, when given, are offered too.
    EffectInstance(const platform::fxplug::FxEffectClass& effectClass, const HostOptions& options,
                   platform::fxplug::FxRemoteWindowAPI_v4* remoteWindows = nullptr);
    ~EffectInstance();

    platform::fxplug::FxTileableEffect& effect() { return *m_effect; }
    HostParameters& parameters() { return m_parameters; }
    HostActions& actions() { return m_actions; }
    HostAPIManager& apiManager() { return m_manager; }
    const platform::fxplug::FxEffectClass& effectClass() const { return m_class; }

    // The document step after loading stored values.
    void addedToDocument();
    // Presses a push button: its selector goes to the effect. False when no such button.
    bool press(uint32_t parameterID);
    // The effect's properties; throws HostError on its error.
    platform::fxplug::FxEffectProperties properties();

private:
    const platform::fxplug::FxEffectClass& m_class;
    HostActions m_actions;
    HostParameters m_parameters;
    std::optional<HostTiming> m_timing;
    HostAPIManager m_manager;
    std::unique_ptr<platform::fxplug::FxTileableEffect> m_effect;
};

// "<description> (<domain> <code>)".
std::string describe(const platform::fxplug::FxError& error);

} // namespace fxhost
