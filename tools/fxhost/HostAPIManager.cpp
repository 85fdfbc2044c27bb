/*
 * Answers requests for an interface by looking up its protocol name; one not offered, or withdrawn
 * since, gives null.
 */
#include "tools/fxhost/HostAPIManager.hpp"

namespace fxhost {

std::set<std::string> HostAPIManager::protocols() const
{
    std::set<std::string> names;
    for (const auto& [name, api] : m_apis)
        names.insert(name);
    return names;
}

void* HostAPIManager::apiForProtocol(std::string_view protocol) const
{
    const auto it = m_apis.find(protocol);
    return it == m_apis.end() ? nullptr : it->second;
}

} // namespace fxhost
