#pragma once
// The range checks a grade must pass before anything uses it: applied by the project reader and at
// every other boundary a grade crosses (link files, stills, drag payloads).

#include <vector>

#include "core/link/ClipGroup.hpp"
#include "core/link/ClipRecord.hpp"
#include "core/model/Grade.hpp"

namespace GradeCheck {

// The range check of one grade's own values (wheels, exposure, contrast, saturation, white balance,
// curves, primaries, hue curves); every number involved must be finite.
bool valid(const Grade& grade);

// A node list inside a clip or a group: no node's settings may carry nodes of their own (not even an
// empty list), and each node's settings must be valid.
bool validFlows(const std::vector<Flow>& flows);

// A clip-level grade: valid itself and in all its nodes.
bool accepts(const Grade& grade);

// A clip group's shared and template nodes.
bool accepts(const ClipGroup& group);

// A clip as a project holds it: finite, non-negative times, a positive duration, four wheels and an
// accepted grade.
bool accepts(const ClipRecord& clip);

} // namespace GradeCheck
