/*
 * Pure arithmetic on widths and stored values, with no widgets or state.
 */
#include "app/shell/PanelLayout.hpp"

#include <algorithm>
#include <cmath>

namespace panels {

double constrainDivider(double proposed, double width)
{
    // In a split 1000 wide, 100 becomes 240 and 800 becomes 690.
    return std::min(std::max(proposed, playerMinimum), width - flowMinimum);
}

// Both bounds are exclusive: 0.2 and 0.9 themselves give 0.6, as does a missing value read as 0.
double restoredShare(double stored) { return stored > shareLow && stored < shareHigh ? stored : defaultShare; }

int dividerPosition(double width, double share) { return int(std::lround(width * share)); }

double sidebarWidth(double stored)
{
    return stored > 0 ? std::clamp(stored, sidebarMinimum, sidebarMaximum) : sidebarMinimum;
}

bool handleHidden(bool inspectorHidden, bool stillsHidden, bool groupsHidden)
{
    return inspectorHidden && stillsHidden && groupsHidden;
}

} // namespace panels
