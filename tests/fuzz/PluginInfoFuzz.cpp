// plugin.json of the link folder.

#include "core/link/LinkFolder.hpp"
#include "core/link/PluginInfo.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::useOwnHome();
    // Each input truncates and replaces the previous one's plugin.json, so no input reads what an
    // earlier one left.
    fuzzing::plant(FinalCutLink::pluginInfoURL(), fuzzing::text(data, size));
    (void)FinalCutLink::readPluginInfo();
    return 0;
}
