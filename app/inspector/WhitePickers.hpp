#pragma once
// The three white-balance eyedroppers (primaries, basic, advanced), of which at most one is on,
// and when leaving a grading tab turns them off.

#include <optional>

namespace white_pickers {

// The grading tabs the primaries and the advanced eyedroppers belong to.
inline constexpr int kPrimariesSegment = 0;
inline constexpr int kAdvancedSegment = 4;

struct State {
    bool primaries = false;
    bool basic = false;
    bool advanced = false;

    bool any() const { return primaries || basic || advanced; }
    friend bool operator==(const State&, const State&) = default;
};

// The eyedroppers after turning one on (or all off when `on` is false).
State chosen(bool on, bool basic, bool advanced);
// Whether showing `segment` (none without a tool selector) turns every eyedropper off: the
// primaries one lives on the Primaries tab, the advanced one on the Advanced White Balance tab.
bool leftBehind(const State& state, std::optional<int> segment);

} // namespace white_pickers
