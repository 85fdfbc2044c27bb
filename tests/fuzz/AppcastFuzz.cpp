// The update feed as fetched: its items and the newest one above the running version.

#include <string>

#include "platform/updater/Appcast.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    if (const auto items = platform::updater::parseAppcast(fuzzing::text(data, size), error))
        (void)platform::updater::newestAbove(*items, "1.0");
    return 0;
}
