#pragma once
// The Sharpen section's rows and groups.

#include <array>
#include <vector>

#include "app/inspector/ControlRow.hpp"
#include "core/model/SharpenSettings.hpp"

namespace inspector {

const std::array<SliderSpec<SharpenSettings>, 9>& sharpenSpecs();
const std::vector<GroupSpec>& sharpenGroups();

} // namespace inspector
