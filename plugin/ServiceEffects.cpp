/*
 * Describes the service's effects to the host as static data. Each entry of the class table pairs
 * an effect's names and id with a function that creates it, and the principal adds the service's
 * identity and versions and points at that table. A new effect needs an entry here, and the
 * array's size raised with it.
 */
#include "plugin/ServiceEffects.hpp"

#include <array>

#include "plugin/MirandelEditorPlugIn.hpp"
#include "plugin/MirandelPlugIn.hpp"
#include "plugin/MirandelTimelinePlugIn.hpp"
#include "plugin/ServiceBundle.hpp"

namespace ServiceEffects {
namespace {

using platform::fxplug::FxEffectClass;
using platform::fxplug::FxTileableEffect;
using platform::fxplug::PROAPIAccessing;

// Each effect class gets its own instantiation, so the entries share one signature. The caller
// owns the effect returned.
template<class Effect> std::unique_ptr<FxTileableEffect> make(PROAPIAccessing* apiManager)
{
    return std::make_unique<Effect>(apiManager);
}

// classes() and principal() refer to this table without copying it, so it has to live as long as
// the library is in use.
const std::array<FxEffectClass, 3> kClasses{{
    {"MirandelPlugIn", "Quorin Pro CST", kServiceName, QUORIN_SERVICE_CST_EFFECT_ID, make<MirandelPlugIn>},
    {"MirandelEditorPlugIn", "Quorin Pro", kServiceName, QUORIN_SERVICE_CLIP_EFFECT_ID, make<MirandelEditorPlugIn>},
    {"MirandelTimelinePlugIn", "Quorin Pro Timeline", kServiceName, QUORIN_SERVICE_TIMELINE_EFFECT_ID,
     make<MirandelTimelinePlugIn>},
}};

} // namespace

std::span<const platform::fxplug::FxEffectClass> classes() { return kClasses; }

const platform::fxplug::FxPrincipal& principal()
{
    // Built on the first call and shared afterwards, so the address handed out stays valid between
    // calls.
    static const platform::fxplug::FxPrincipal shared{
        platform::fxplug::kFxPlugInterfaceVersion,
        QUORIN_SERVICE_IDENTIFIER,
        QUORIN_SERVICE_VERSION,
        QUORIN_SERVICE_SHORT_VERSION,
        classes().data(),
        classes().size(),
    };
    return shared;
}

} // namespace ServiceEffects
