#pragma once
// Runs of 32-bit floats to half floats and back, rounded as Imath rounds (to nearest, ties to
// even), with the processor's conversion instructions where it has them: packing a 4K frame's
// tiles one value at a time took a fifth of the host's render.

#include <cstddef>
#include <cstdint>

namespace fxhost {

void halvesFromFloats(const float* in, uint16_t* out, size_t count);
void floatsFromHalves(const uint16_t* in, float* out, size_t count);

} // namespace fxhost
