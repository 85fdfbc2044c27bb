// grade.json of a link-folder instance, read from the file as the plug-in and the application do.

#include "core/link/LinkFolder.hpp"
#include "core/link/LinkGradeFiles.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::useOwnHome();
    fuzzing::plant(FinalCutLink::gradeURL(*FinalCutLink::instanceId(fuzzing::kInstance)), fuzzing::text(data, size));
    if (const auto grade = FinalCutLink::readGrade(fuzzing::kInstance))
        (void)FinalCutLink::encode(*grade);
    return 0;
}
