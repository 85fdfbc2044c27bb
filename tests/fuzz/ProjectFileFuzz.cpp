// A project file.

#include "core/link/Project.hpp"
#include "core/model/DomainError.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const Project project = Project::decode(fuzzing::text(data, size), "Fuzz.json");
        // A project that reads can be written.
        (void)json::pretty(json::encode(project));
    } catch (const json::DecodingError&) {
    } catch (const DomainError&) {
    }
    return 0;
}
