#pragma once
// How a host loads an extension library: it looks up the two C entry points below, checks the
// interface version, then asks for the principal view controller, handing it the host singleton.
// The host owns the controller it gets and deletes it before it unloads anything or closes the
// window that shows its view. Extension and host are built against this same header.

#include "platform/proext/FCPXHost.hpp"

class QWidget;

// Entry points stay visible however the rest of the library is built.
#define PROEXT_EXPORT __attribute__((visibility("default")))

namespace platform::proext {

// Raised whenever a class of this layer changes shape.
inline constexpr int kInterfaceVersion = 1;

inline constexpr const char* kVersionSymbol = "ProExtensionInterfaceVersion";
inline constexpr const char* kPrincipalSymbol = "ProExtensionPrincipalViewController";

// The extension's panel. Used on the main thread, with a QApplication running.
class ProExtensionViewController {
public:
    virtual ~ProExtensionViewController() = default;
    // The panel's root view, built and connected on first use; owned by the controller, which
    // deletes it unless the host did first.
    virtual QWidget* view() = 0;
};

} // namespace platform::proext

extern "C" {
using ProExtensionVersionFunction = int (*)();
// hostSingleton may be null; the controller keeps the pointer, which must outlive it.
using ProExtensionPrincipalFunction =
    platform::proext::ProExtensionViewController* (*)(platform::proext::ProExtensionHost* hostSingleton);

PROEXT_EXPORT int ProExtensionInterfaceVersion();
PROEXT_EXPORT platform::proext::ProExtensionViewController*
ProExtensionPrincipalViewController(platform::proext::ProExtensionHost* hostSingleton);
}
