#include "plugin/ServiceEffects.hpp"

#include "plugin/ServiceVersion.hpp"

namespace ServiceEffects {

std::span<const platform::fxplug::FxEffectClass> classes()
{
    // The effect classes join this table as they are built; until then the service offers none.
    return {};
}

const platform::fxplug::FxPrincipal& principal()
{
    static const platform::fxplug::FxPrincipal shared{
        platform::fxplug::kFxPlugInterfaceVersion,
        kBundleIdentifier,
        QUORIN_SERVICE_VERSION,
        QUORIN_SERVICE_SHORT_VERSION,
        classes().data(),
        classes().size(),
    };
    return shared;
}

} // namespace ServiceEffects
