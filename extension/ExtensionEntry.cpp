// The library's only visible symbols: what a host looks up after loading it.
#include "extension/MirandelExtensionViewController.hpp"
#include "platform/proext/ProExtensionEntry.hpp"

int ProExtensionInterfaceVersion() { return platform::proext::kInterfaceVersion; }

platform::proext::ProExtensionViewController*
ProExtensionPrincipalViewController(platform::proext::ProExtensionHost* hostSingleton)
{
    return new extension::MirandelExtensionViewController(hostSingleton);
}
