#pragma once
// The contents of "ContrastShapes.bin": for contrast c = 1 + g/10 the pair of curves 2g (below the
// pivot) and 2g + 1 (above it), each the inverse of the normalised response the contrast gives
// on its side, sampled at x = j/256.
//
// The response is the rational ease R(u) = c u / (1 + (c - 1) u) of the distance u from the pivot
// (0 at the pivot, 1 at black or white): slope c at the pivot, R(1) = 1, and it eases into the
// ends with slope 1/c instead of clipping, so together the two sides make an S. It has no further
// parameter; both sides use it, and contrast 1 is the identity. Its inverse, the stored curve, is
// u / (c - (c - 1) u).

#include <string>

#include "core/model/ContrastShapes.hpp"

namespace shipped_tables {

// The normalised response of contrast c at distance u from the pivot, and its inverse.
double contrastResponse(double contrast, double u);
double contrastCurve(double contrast, double x);

ContrastShapes contrastShapes();

// The resource's bytes: 20 x 257 little-endian 32-bit floats, no header.
std::string contrastShapesBytes();

} // namespace shipped_tables
