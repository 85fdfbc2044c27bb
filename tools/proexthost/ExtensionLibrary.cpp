/*
 * Loads the extension with the dynamic loader and turns each failure into an ExtensionLoadError.
 * The constructor settles the interface version before it looks up the principal function, and
 * principalViewController later only calls that stored function.
 */
#include "tools/proexthost/ExtensionLibrary.hpp"

#include <string>

#include <dlfcn.h>

namespace proexthost {
namespace {

// dlerror hands out its text once and then forgets it, so this is called once for each failure.
std::string lastError()
{
    const char* const text = ::dlerror();
    return text ? text : "unknown error";
}

void* symbol(void* library, const char* name)
{
    ::dlerror();
    void* const found = ::dlsym(library, name);
    if (!found)
        throw ExtensionLoadError(std::string("the extension has no entry point ") + name + ": " + lastError());
    return found;
}

} // namespace

ExtensionLibrary::ExtensionLibrary(const std::filesystem::path& file)
{
    // RTLD_NOW makes unresolved functions fail here instead of at their first call, RTLD_LOCAL
    // keeps the extension's symbols from resolving those of other libraries, and RTLD_NODELETE
    // keeps its code mapped.
    void* const library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library)
        throw ExtensionLoadError("the extension " + file.string() + " cannot be loaded: " + lastError());
    const auto version =
        reinterpret_cast<ProExtensionVersionFunction>(symbol(library, platform::proext::kVersionSymbol));
    if (const int found = version(); found != platform::proext::kInterfaceVersion)
        throw ExtensionLoadError("the extension " + file.string() + " has interface version " + std::to_string(found) +
                                 ", this host " + std::to_string(platform::proext::kInterfaceVersion));
    m_principal = reinterpret_cast<ProExtensionPrincipalFunction>(symbol(library, platform::proext::kPrincipalSymbol));
}

// The caller owns the controller that the extension's function returns.
std::unique_ptr<platform::proext::ProExtensionViewController>
ExtensionLibrary::principalViewController(platform::proext::ProExtensionHost* hostSingleton) const
{
    return std::unique_ptr<platform::proext::ProExtensionViewController>(m_principal(hostSingleton));
}

} // namespace proexthost
