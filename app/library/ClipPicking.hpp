#pragma once
// The rules of clicks on clip cards: Ctrl toggles a pick, Shift picks a range from the current
// clip, a plain click selects; and the chosen clips that group actions act on.

#include <QFlags>
#include <Qt>
#include <set>
#include <vector>

#include "core/link/ClipRecord.hpp"

struct ClipClick {
    enum class Outcome { nothing, picksChanged, selectClip };
    Outcome outcome = Outcome::nothing;
    // The picks after the click; emptied for a selection.
    std::set<Uuid> picks;
};

// Ctrl is tested before Shift, so Ctrl+Shift on another clip toggles it; Ctrl on the current clip
// acts as a plain click.
ClipClick clickOutcome(const std::vector<ClipRecord>& clips, int current, int index, Qt::KeyboardModifiers modifiers,
                       const std::set<Uuid>& picks);

// The current clip and the picked ones, in clip order.
std::vector<int> chosenClips(const std::vector<ClipRecord>& clips, int current, const std::set<Uuid>& picks);
