#pragma once
// The op-list compiler shared by compile() and the preview programs: a contiguous range of a
// prepared grade's steps to floats. With `spatial` false the neighbourhood corrections are left
// out and qualifier brackets blend by their plain key.

#include <span>
#include <vector>

#include "core/engine/GPUProgram.hpp"
#include "core/engine/Prepared.hpp"

namespace GPUProgram {

std::vector<float> instructions(std::span<const ColorEngine::Prepared::Step> steps,
                                const ColorEngine::Prepared& prepared, std::vector<int>& slots,
                                std::vector<SpatialMark>& marks, bool spatial);

} // namespace GPUProgram
