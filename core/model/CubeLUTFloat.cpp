/*
 * Maps the processor's instruction-set level to a build of the sampler; without the x86 variants
 * the baseline build is the answer.
 */
#include "core/model/CubeLUTFloat.hpp"

#include "core/model/InstructionSet.hpp"

namespace cube_lut_float {

Sampler bestSampler()
{
#if defined(QUORIN_CPU_VARIANTS_X86)
    switch (instruction_set::widest()) {
    case instruction_set::Level::v4: return &sample_v4;
    case instruction_set::Level::v3: return &sample_v3;
    case instruction_set::Level::baseline: break;
    }
#endif
    return &sample_baseline;
}

} // namespace cube_lut_float
