#pragma once
// How the filter's panel and wheels read and write the effect's parameters outside a host call:
// inside an action bracket of the host, at the action's current time.

#include <functional>

#include "platform/fxplug/FxParameterAPIs.hpp"
#include "platform/fxplug/PROAPIAccessing.hpp"

namespace MirandelParameterAccess {

using ReadBlock =
    std::function<void(const platform::fxplug::FxParameterRetrievalAPI_v6&, const platform::fxplug::FxTime&)>;
using WriteBlock = std::function<void(platform::fxplug::FxParameterSettingAPI_v5&, const platform::fxplug::FxTime&)>;

// False, without running the block, when the host lacks the action or the parameter interface.
bool MirandelRead(const platform::fxplug::PROAPIAccessing* manager, const void* sender, const ReadBlock& block);
bool MirandelWrite(const platform::fxplug::PROAPIAccessing* manager, const void* sender, const WriteBlock& block);

} // namespace MirandelParameterAccess
