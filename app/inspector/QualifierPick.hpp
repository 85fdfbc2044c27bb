#pragma once
// What the HSL Mask's eyedroppers pick: the colours around the click, taken after every earlier
// flow and the selected flow's own colour-space transforms, and the status line after the pick.

#include <QString>
#include <array>
#include <vector>

#include "core/model/Grade.hpp"

namespace qualifier_pick {

// Pick and Add read a 5 x 5 grid this far apart around the click.
inline constexpr std::array<double, 5> kOffsets{-0.002, -0.001, 0, 0.001, 0.002};

// The clip's grade ending at flow `flow`, which keeps of its tools only the input and output
// transforms. The grade must hold that flow.
Grade probeGrade(const Grade& clipGrade, int flow);
// The source colours as the selected flow's qualifier sees them.
std::vector<RGB> probed(const Grade& clipGrade, int flow, const std::vector<RGB>& colours);
QString pickStatus(const QualifierSettings& q);

} // namespace qualifier_pick
