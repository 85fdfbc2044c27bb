#pragma once
// The service entry of a plug-in library: one exported C function that starts the service
// principal and answers the table of effect classes the library offers. Hosts find it with dlsym.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/fxplug/FxTileableEffect.hpp"
#include "platform/fxplug/FxTypes.hpp"

namespace platform::fxplug {

// Raised whenever the layout of these structures or of the interfaces changes.
inline constexpr uint32_t kFxPlugInterfaceVersion = 4;

// One effect class: the host makes one object per effect instance in a document.
struct FxEffectClass {
    const char* className;   // "MirandelPlugIn"
    const char* displayName; // shown in the host's browser
    const char* group;       // the browser's category
    const char* uniqueID;    // UUID text, stable across versions
    std::unique_ptr<FxTileableEffect> (*create)(PROAPIAccessing* apiManager);
};

struct FxPrincipal {
    uint32_t interfaceVersion;    // kFxPlugInterfaceVersion of the library's build
    const char* bundleIdentifier; // "com.quorinpro.fxplug.service"
    const char* bundleVersion;    // build version; nullptr when the bundle has none
    const char* shortVersion;     // marketing version; nullptr when absent
    const FxEffectClass* effects;
    size_t effectCount;
};

// The name of the entry point, and its type: `extern "C" FXPLUG_EXPORT const FxPrincipal*
// FxPrincipalStartServicePrincipal()`. It may be called more than once and answers the same table.
inline constexpr const char* kFxPrincipalEntryPoint = "FxPrincipalStartServicePrincipal";
using FxPrincipalEntry = const FxPrincipal* (*)();

} // namespace platform::fxplug
