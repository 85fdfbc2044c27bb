/*
 * Decides which eyedropper is on and when a tab change ends it.
 */
#include "app/inspector/WhitePickers.hpp"

namespace white_pickers {

State chosen(bool on, bool basic, bool advanced)
{
    return State{on && !basic && !advanced, on && basic, on && advanced};
}

bool leftBehind(const State& state, std::optional<int> segment)
{
    if (state.primaries && segment && *segment != kPrimariesSegment)
        return true;
    // Having no segment ends the advanced eyedropper but not the primaries one.
    return state.advanced && (!segment || *segment != kAdvancedSegment);
}

} // namespace white_pickers
