// timeline.json of a link-folder instance.

#include "core/link/LinkFolder.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::useOwnHome();
    fuzzing::plant(FinalCutLink::timelineURL(*FinalCutLink::instanceId(fuzzing::kInstance)), fuzzing::text(data, size));
    // An input that yields no timeline ends quietly. There is no try block, so an exception from
    // reading, encoding or the clip lookup counts as a crash.
    if (const auto timeline = FinalCutLink::readTimeline(fuzzing::kInstance)) {
        (void)FinalCutLink::encode(*timeline);
        (void)FinalCutLink::clip(1.0, timeline->clips);
    }
    return 0;
}
