#pragma once
// Carrying ids, grades and groups from the clips of an earlier import of a timeline onto the clips
// read afresh, so re-importing an edited timeline keeps the work done on material that is still there.

#include <vector>

#include "core/link/ClipRecord.hpp"

namespace GradeMatch {

// The new clips, in their order. Pass 1 matches the same path and source in, nearest timeline start
// first; pass 2 matches unmatched clips to the old clip of the same path whose file range overlaps
// most. An old clip gives its grade and group to any number of new clips, its id to one. Clips left
// unmatched get an empty node list and the wide-gamut working space.
std::vector<ClipRecord> apply(std::vector<ClipRecord> clips, const std::vector<ClipRecord>& previous);

} // namespace GradeMatch
