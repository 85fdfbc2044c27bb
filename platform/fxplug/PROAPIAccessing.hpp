#pragma once
// The host's API manager: the one object an effect gets at creation, through which it finds every
// host interface by its protocol name.

#include <string_view>

namespace platform::fxplug {

class PROAPIAccessing {
public:
    virtual ~PROAPIAccessing() = default;

    // The host's object for the protocol, or nullptr when the host does not offer it. The object
    // is of the interface type whose kProtocol is the name (see apiFor).
    virtual void* apiForProtocol(std::string_view protocol) const = 0;
};

// The typed form: apiFor<FxTimingAPI_v4>(manager). Null manager or missing interface give nullptr.
template<class API> API* apiFor(const PROAPIAccessing* manager)
{
    return manager ? static_cast<API*>(manager->apiForProtocol(API::kProtocol)) : nullptr;
}

} // namespace platform::fxplug
