#include "plugin/ServiceEffects.hpp"

#include <array>

#include "plugin/MirandelEditorPlugIn.hpp"
#include "plugin/MirandelPlugIn.hpp"
#include "plugin/MirandelTimelinePlugIn.hpp"
#include "plugin/ServiceVersion.hpp"

namespace ServiceEffects {
namespace {

using platform::fxplug::FxEffectClass;
using platform::fxplug::FxTileableEffect;
using platform::fxplug::PROAPIAccessing;

template<class Effect> std::unique_ptr<FxTileableEffect> make(PROAPIAccessing* apiManager)
{
    return std::make_unique<Effect>(apiManager);
}

const std::array<FxEffectClass, 3> kClasses{{
    {"MirandelPlugIn", "Quorin Pro CST", kServiceName, "8C0E5B52-3F4A-4D1E-9B7C-2A61D0F4E301", make<MirandelPlugIn>},
    {"MirandelEditorPlugIn", "Quorin Pro", kServiceName, "8C0E5B52-3F4A-4D1E-9B7C-2A61D0F4E302",
     make<MirandelEditorPlugIn>},
    {"MirandelTimelinePlugIn", "Quorin Pro Timeline", kServiceName, "8C0E5B52-3F4A-4D1E-9B7C-2A61D0F4E303",
     make<MirandelTimelinePlugIn>},
}};

} // namespace

std::span<const platform::fxplug::FxEffectClass> classes() { return kClasses; }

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
