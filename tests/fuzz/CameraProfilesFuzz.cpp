// The camera profiles property list (binary or XML).

#include "core/model/CameraProfiles.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Only CameraProfilesError counts as a refusal. Another exception type escapes the harness,
    // and the fuzzer reports it as a crash.
    try {
        const CameraProfiles profiles = CameraProfiles::decode(fuzzing::text(data, size));
        for (const auto& [name, samples] : profiles.curves)
            (void)profiles.curve(name);
    } catch (const CameraProfilesError&) {
    }
    return 0;
}
