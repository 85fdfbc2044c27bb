// frame.mrf of a link-folder instance.

#include "core/link/FrameFile.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/model/DomainError.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The home folder must be swapped before frameURL builds its path, or the input could
    // overwrite a frame in the user's own link folder.
    fuzzing::useOwnHome();
    fuzzing::plant(FinalCutLink::frameURL(*FinalCutLink::instanceId(fuzzing::kInstance)), fuzzing::text(data, size));
    try {
        (void)FinalCutLink::readTimedFrame(fuzzing::kInstance);
    } catch (const DomainError&) {
    }
    return 0;
}
