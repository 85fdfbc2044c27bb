// A user-defaults domain file: read, and what was read written back and read again.

#include <cstdlib>

#include "platform/defaults/DefaultsDocument.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto document = platform::DefaultsDocument::decode(fuzzing::text(data, size));
    if (!document)
        return 0;
    // Rewriting a file must never make it unreadable.
    if (const auto encoded = document->encode(); encoded && !platform::DefaultsDocument::decode(*encoded))
        std::abort();
    return 0;
}
