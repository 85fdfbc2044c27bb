#pragma once
// The host's API manager: the interfaces it offers by protocol name. A host may leave any of them
// out (to see how an effect copes without it).

#include <map>
#include <set>
#include <string>

#include "platform/fxplug/PROAPIAccessing.hpp"

namespace fxhost {

class HostAPIManager final : public platform::fxplug::PROAPIAccessing {
public:
    template<class API> void offer(API* api) { m_apis[std::string(API::kProtocol)] = static_cast<void*>(api); }
    void withdraw(std::string_view protocol) { m_apis.erase(std::string(protocol)); }
    std::set<std::string> protocols() const;

    void* apiForProtocol(std::string_view protocol) const override;

private:
    std::map<std::string, void*, std::less<>> m_apis;
};

} // namespace fxhost
