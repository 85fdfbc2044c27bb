// A project's stills index, read as the application opens the stills of a project, and a still
// added after it (its number follows the highest read).

#include <filesystem>

#include "app/library/StillStore.hpp"
#include "core/model/JsonCoding.hpp"
#include "platform/paths/Paths.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::useOwnHome();
    static StillStore store(platform::paths::productSupport() / "Stills");
    const std::filesystem::path index = store.directory() / "Projects" / "Fuzz.json";
    fuzzing::plant(index, fuzzing::text(data, size));
    store.open("Fuzz");
    for (const Still& still : store.stills())
        (void)json::pretty(json::encode(still));
    store.add(Grade{}, "Fuzz", std::nullopt);
    // Damaged indexes are set aside under new names: they would pile up over a run.
    std::filesystem::remove_all(index.parent_path());
    return 0;
}
