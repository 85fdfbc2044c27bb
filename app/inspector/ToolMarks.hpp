#pragma once
// Which segments of the grading-tool selector carry an edit mark for a flow, and the syncs the
// control hub runs, in their fixed order.

#include <vector>

#include "core/model/Grade.hpp"

namespace inspector {

// Six marks in segment order: primaries, custom curves, hue curves, HSL mask, advanced white
// balance, shape mask. None without a flow.
std::vector<bool> toolMarks(const Flow* flow);

} // namespace inspector
