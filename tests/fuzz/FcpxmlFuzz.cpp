// An FCPXML document, as dropped or as a bundle's Info.fcpxml (also incoming.fcpxml of the link folder).

#include "app/timeline/FinalCutTimeline.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        FinalCutTimeline::read(fuzzing::text(data, size), std::filesystem::path("/fuzz/Cut.fcpxmld/Info.fcpxml"));
    } catch (const FinalCutTimeline::DocumentError&) {
    } catch (const FinalCutTimeline::ImportError&) {
    }
    return 0;
}
