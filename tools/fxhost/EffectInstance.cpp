/*
 * Brings one effect to life in the host and carries the host's calls to it. The constructor first
 * offers the interfaces the options allow, then makes the effect, then lets it add its parameters;
 * the effect may ask for interfaces from the moment it is made, so that order matters. Calls into
 * the effect run inside a HostCallScope, which is what lets it change parameters on that thread
 * without an action bracket.
 */
#include "tools/fxhost/EffectInstance.hpp"

#include "platform/fxplug/FxRemoteWindowAPI.hpp"
#include "tools/fxhost/ServiceLibrary.hpp"

namespace fxhost {

using namespace platform::fxplug;

std::string describe(const FxError& error)
{
    return error.localizedDescription + " (" + error.domain + " " + std::to_string(error.code) + ")";
}

// The policy lambda reads m_actions each time a change is attempted; m_actions is declared before
// m_parameters and so outlives it.
EffectInstance::EffectInstance(const FxEffectClass& effectClass, const HostOptions& options,
                               FxRemoteWindowAPI_v4* remoteWindows)
    : m_class(effectClass), m_parameters([this] { return m_actions.mayChange(); })
{
    if (options.creation)
        m_manager.offer<FxParameterCreationAPI_v5>(&m_parameters);
    if (options.retrieval)
        m_manager.offer<FxParameterRetrievalAPI_v6>(&m_parameters);
    if (options.setting)
        m_manager.offer<FxParameterSettingAPI_v5>(&m_parameters);
    if (options.actions)
        m_manager.offer<FxCustomParameterActionAPI_v4>(&m_actions);
    if (options.timing) {
        m_timing.emplace(FxTime::fromSeconds(options.inPointSeconds), FxTime::make(1, 24));
        m_manager.offer<FxTimingAPI_v4>(&*m_timing);
    }
    // One object is offered under four protocol names. Each offer converts the pointer to that
    // interface before it is stored as void*, so it can be cast back to the same type.
    if (remoteWindows) {
        m_manager.offer<FxRemoteWindowAPI_v4>(remoteWindows);
        m_manager.offer<FxRemoteWindowAPI_v3>(remoteWindows);
        m_manager.offer<FxRemoteWindowAPI_v2>(remoteWindows);
        m_manager.offer<FxRemoteWindowAPI>(remoteWindows);
    }
    if (!effectClass.create)
        throw HostError(std::string("The effect class ") + effectClass.className + " cannot be made");

    // Lasts to the end of the constructor, covering both the making of the effect and its
    // parameter step.
    const HostCallScope call;
    m_effect = effectClass.create(&m_manager);
    if (!m_effect)
        throw HostError(std::string("The effect ") + effectClass.className + " was not made");
    FxError error;
    // Parameters can be added only between these two calls; HostParameters refuses them at other
    // times.
    m_parameters.setCreationOpen(true);
    const bool added = m_effect->addParametersWithError(&error);
    m_parameters.setCreationOpen(false);
    if (!added)
        throw HostError("The effect refused its parameters: " +
                        (error.code ? describe(error) : std::string("no reason given")));
}

EffectInstance::~EffectInstance()
{
    const HostCallScope call;
    // Reset by hand so that the effect's destructor still runs inside the scope; members are
    // destroyed only after the scope has ended.
    m_effect.reset();
}

void EffectInstance::addedToDocument()
{
    const HostCallScope call;
    m_effect->pluginInstanceAddedToDocument();
}

bool EffectInstance::press(uint32_t parameterID)
{
    // This is a copy, so no parameter lock is held while the effect acts on the press and perhaps
    // reads or sets parameters.
    const auto button = m_parameters.parameter(parameterID);
    if (!button || button->kind != FxParameterKind::pushButton)
        return false;
    const HostCallScope call;
    m_effect->performAction(button->selector);
    return true;
}

FxEffectProperties EffectInstance::properties()
{
    const HostCallScope call;
    FxEffectProperties properties;
    FxError error;
    if (!m_effect->properties(properties, &error))
        throw HostError("The effect gave no properties: " + describe(error));
    return properties;
}

} // namespace fxhost
