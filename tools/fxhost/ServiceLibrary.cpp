/*
 * Opens a plug-in library, fetches its principal through the entry point and checks it before the
 * object can exist, so the lookups use the principal without testing it again. The effect table is
 * read in place from the loaded library, not copied. References and spans handed out by the
 * lookups are therefore valid only while the object lives.
 */
#include "tools/fxhost/ServiceLibrary.hpp"

#include <dlfcn.h>

namespace fxhost {

using namespace platform::fxplug;

namespace {

std::string text(const char* value) { return value ? value : ""; }

} // namespace

ServiceLibrary::ServiceLibrary(const std::filesystem::path& library) : m_path(library)
{
    // RTLD_NOW makes a library with an unresolved function fail here instead of at its first call;
    // RTLD_LOCAL keeps its symbols from resolving those of libraries loaded later.
    m_handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw HostError("The plug-in library cannot be loaded: " + text(dlerror()));
    const auto entry = reinterpret_cast<FxPrincipalEntry>(dlsym(m_handle, kFxPrincipalEntryPoint));
    try {
        if (!entry)
            throw HostError(library.string() + " has no entry point " + kFxPrincipalEntryPoint);
        m_principal = entry();
        if (!m_principal)
            throw HostError(library.string() + " answered no service principal");
        if (m_principal->interfaceVersion != kFxPlugInterfaceVersion)
            throw HostError(library.string() + " was built for interface version " +
                            std::to_string(m_principal->interfaceVersion) + ", this host speaks " +
                            std::to_string(kFxPlugInterfaceVersion));
        if (m_principal->effectCount > 0 && !m_principal->effects)
            throw HostError(library.string() + " lists effects without a table");
    } catch (...) {
        // A constructor that throws gets no destructor call, so the handle has to be closed here.
        dlclose(m_handle);
        throw;
    }
}

ServiceLibrary::~ServiceLibrary() { dlclose(m_handle); }

std::span<const FxEffectClass> ServiceLibrary::effects() const
{
    return {m_principal->effects, m_principal->effectCount};
}

const FxEffectClass& ServiceLibrary::effect(std::string_view nameOrID) const
{
    std::string offered;
    for (const FxEffectClass& effect : effects()) {
        if (text(effect.className) == nameOrID || text(effect.displayName) == nameOrID ||
            text(effect.uniqueID) == nameOrID)
            return effect;
        offered += (offered.empty() ? "" : ", ") + ("\"" + text(effect.displayName) + "\"");
    }
    throw HostError("The service has no effect \"" + std::string(nameOrID) + "\"; it offers " +
                    (offered.empty() ? std::string("none") : offered) + ".");
}

} // namespace fxhost
