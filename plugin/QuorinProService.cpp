// The service library's one entry point.

#include "platform/fxplug/FxPrincipal.hpp"
#include "platform/fxplug/FxTypes.hpp"
#include "plugin/ServiceEffects.hpp"

extern "C" FXPLUG_EXPORT const platform::fxplug::FxPrincipal* FxPrincipalStartServicePrincipal()
{
    return &ServiceEffects::principal();
}
