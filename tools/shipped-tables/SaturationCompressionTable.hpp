#pragma once
// The contents of "SaturationCompression65.bin": the "Quorin Pro" tone curve and the conversion
// from DaVinci Wide Gamut to Rec.709 with gamut compression, from DaVinci Intermediate code
// values to Rec.709 OETF-encoded values.
//
// At each point: decode DaVinci Intermediate, apply the tone curve per channel, convert to
// Rec.709 through XYZ, compress the distances from the achromatic axis (GamutCompression, its
// limits found from the two gamuts), clamp to [0, 1] as the tone-curve path does (after the
// compression only channels above 1 are still outside), encode with the Rec.709 OETF. So the
// table differs from the tone-curve path only where the compression acts.
//
// The grid values are not the function's values at the grid points but fitted to the function
// over each cell, which takes about a third off what the tetrahedral interpolation loses.

#include <string>

#include "core/model/SaturationCompressionLUT.hpp"
#include "core/model/Vec3.hpp"

namespace shipped_tables {

// Rec.709 OETF-encoded values in [0, 1] of DaVinci Intermediate codes (clamped to [0, 1]).
RGB displayCode(const RGB& davinciCode);

// The table in the loader's layout (red fastest), before rounding to 16 bits.
ResolveGamutLUT::Table saturationCompressionValues();

// The resource's bytes: 65^3 x 3 little-endian unsigned 16-bit codes, no header.
std::string saturationCompressionBytes();

} // namespace shipped_tables
