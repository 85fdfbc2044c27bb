#pragma once
// CubeLUT's float path over many colours: one build per instruction set (CubeLUTFloat.inl), the
// widest the processor runs chosen at run time.

#include <cstddef>

namespace cube_lut_float {

// A cube of `size` points per axis whose texels are four floats apart (R, G, B and one unused),
// red varying fastest, over the domain lo..hi per channel.
struct Lattice {
    const float* texels;
    int size;
    float lo[3];
    float hi[3];
};

// `count` packed R, G, B triples from `in` to `out`, which may be `in` itself.
using Sampler = void (*)(const Lattice& lattice, bool tetrahedral, const float* in, float* out, size_t count);

void sample_baseline(const Lattice& lattice, bool tetrahedral, const float* in, float* out, size_t count);
#if defined(QUORIN_CPU_VARIANTS_X86)
void sample_v3(const Lattice& lattice, bool tetrahedral, const float* in, float* out, size_t count);
void sample_v4(const Lattice& lattice, bool tetrahedral, const float* in, float* out, size_t count);
#endif

// The sampler of the widest instruction set this processor runs.
Sampler bestSampler();

} // namespace cube_lut_float
