#pragma once
// A loaded extension library and its entry points.

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/proext/ProExtensionEntry.hpp"

namespace proexthost {

class ExtensionLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ExtensionLibrary {
public:
    // Loads the library and checks its entry points and interface version; throws
    // ExtensionLoadError with dlerror's text or the versions when it cannot be used.
    explicit ExtensionLibrary(const std::filesystem::path& file);
    // The library stays loaded: objects of its code (its notification centre) live until the
    // application ends.
    ~ExtensionLibrary() = default;
    ExtensionLibrary(const ExtensionLibrary&) = delete;
    ExtensionLibrary& operator=(const ExtensionLibrary&) = delete;

    std::unique_ptr<platform::proext::ProExtensionViewController>
    principalViewController(platform::proext::ProExtensionHost* hostSingleton) const;

private:
    ProExtensionPrincipalFunction m_principal = nullptr;
};

} // namespace proexthost
