// The plug-in state a host hands back for each tile: the uniform block, the property-list tail and
// the margin the tail's grade asks of the source tile.

#include <span>

#include "plugin/MirandelBridge.hpp"
#include "plugin/MirandelState.hpp"
#include "plugin/MirandelStateTail.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::byte> state(reinterpret_cast<const std::byte*>(data), size);
    const auto uniforms = MirandelCatalog::MirandelReadUniforms(state);
    const auto extras = MirandelCatalog::StateExtras(state);
    if (uniforms && extras && !extras->grade.empty())
        (void)MirandelBridge::spatialMargin(extras->grade, 1920);
    return 0;
}
