#pragma once
// The effect classes the service offers, in the order the host lists them.

#include <span>

#include "platform/fxplug/FxPrincipal.hpp"

namespace ServiceEffects {

inline constexpr const char* kServiceName = "Quorin Pro";

std::span<const platform::fxplug::FxEffectClass> classes();

// The service's principal: the table the library's entry point answers.
const platform::fxplug::FxPrincipal& principal();

} // namespace ServiceEffects
