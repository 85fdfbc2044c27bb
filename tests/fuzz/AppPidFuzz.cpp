// app.pid of the link folder (the check sends signal 0 only, which delivers nothing).

#include "core/link/AppRunning.hpp"
#include "core/link/LinkFolder.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::useOwnHome();
    fuzzing::plant(FinalCutLink::appRunningURL(), fuzzing::text(data, size));
    (void)FinalCutLink::appIsRunning();
    return 0;
}
