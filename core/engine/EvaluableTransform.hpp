#pragma once
// Whether a transform can be evaluated at all: a camera-profile gamut may lack its matrix and a
// sampled curve its table when the camera profiles are missing.

#include <optional>

#include "core/model/ColorSpaceTransformStep.hpp"
#include "core/model/TransferFunction.hpp"

namespace ColorEngine {

bool evaluable(const TransferFunction& function);
// The prepared transform, or none when a gamut has no matrix or a curve cannot be evaluated.
std::optional<CSTStep> evaluableTransform(const ColorSpaceTransform& transform);

} // namespace ColorEngine
