#pragma once
// A plug-in service library loaded with dlopen: its principal and effect classes. The library stays
// loaded as long as the object (and so must outlive every effect made from it).

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/fxplug/FxPrincipal.hpp"

namespace fxhost {

class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ServiceLibrary {
public:
    // Throws HostError when the library cannot be loaded, lacks the entry point, answers no
    // principal or was built for another interface version.
    explicit ServiceLibrary(const std::filesystem::path& library);
    ~ServiceLibrary();
    ServiceLibrary(const ServiceLibrary&) = delete;
    ServiceLibrary& operator=(const ServiceLibrary&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    const platform::fxplug::FxPrincipal& principal() const { return *m_principal; }
    std::span<const platform::fxplug::FxEffectClass> effects() const;
    // By class name, display name or unique id; throws HostError naming what the library offers.
    const platform::fxplug::FxEffectClass& effect(std::string_view nameOrID) const;

private:
    std::filesystem::path m_path;
    void* m_handle = nullptr;
    const platform::fxplug::FxPrincipal* m_principal = nullptr;
};

} // namespace fxhost
