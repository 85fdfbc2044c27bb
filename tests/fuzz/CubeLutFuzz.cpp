// A .cube LUT, as installed into the LUT library.

#include "core/model/CubeLUT.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        (void)CubeLUT::parse(fuzzing::text(data, size));
    } catch (const CubeLUT::ParseError&) {
    }
    return 0;
}
