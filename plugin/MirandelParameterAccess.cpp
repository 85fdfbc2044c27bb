/*
 * Both entry points share one template that looks up the action interface and the wanted parameter
 * interface, then runs the caller's block between the start and the end of an action.
 */
#include "plugin/MirandelParameterAccess.hpp"

using namespace platform::fxplug;

namespace MirandelParameterAccess {
namespace {

template<class API, class Block> bool inAction(const PROAPIAccessing* manager, const void* sender, const Block& block)
{
    auto* actions = apiFor<FxCustomParameterActionAPI_v4>(manager);
    auto* api = apiFor<API>(manager);
    // Both lookups are checked before the action starts, so this early return leaves no action
    // open.
    if (!actions || !api)
        return false;
    actions->startAction(sender);
    block(*api, actions->currentTime());
    actions->endAction(sender);
    return true;
}

} // namespace

bool MirandelRead(const PROAPIAccessing* manager, const void* sender, const ReadBlock& block)
{
    return inAction<FxParameterRetrievalAPI_v6>(manager, sender, block);
}

bool MirandelWrite(const PROAPIAccessing* manager, const void* sender, const WriteBlock& block)
{
    return inAction<FxParameterSettingAPI_v5>(manager, sender, block);
}

} // namespace MirandelParameterAccess
