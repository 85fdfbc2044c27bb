/*
 * Works out what a click on a card means from the clip list and the present picks, and returns it
 * as a value without changing either.
 */
#include "app/library/ClipPicking.hpp"

#include <algorithm>

ClipClick clickOutcome(const std::vector<ClipRecord>& clips, int current, int index, Qt::KeyboardModifiers modifiers,
                       const std::set<Uuid>& picks)
{
    if (index < 0 || index >= int(clips.size()))
        return {};
    const Uuid& id = clips[size_t(index)].id;
    if (modifiers.testFlag(Qt::ControlModifier) && index != current) {
        std::set<Uuid> toggled = picks;
        // erase returns 0 when the id was not picked, and only then is it added.
        if (!toggled.erase(id))
            toggled.insert(id);
        return {ClipClick::Outcome::picksChanged, toggled};
    }
    if (!modifiers.testFlag(Qt::ShiftModifier))
        return {ClipClick::Outcome::selectClip, {}};
    std::set<Uuid> range;
    // With current 5 and index 2 this picks clips 2, 3 and 4, replacing the old picks. A current
    // of -1 is skipped like any other, so the range then starts at clip 0.
    for (int k = std::min(current, index); k <= std::max(current, index); ++k)
        if (k != current)
            range.insert(clips[size_t(k)].id);
    return {ClipClick::Outcome::picksChanged, range};
}

std::vector<int> chosenClips(const std::vector<ClipRecord>& clips, int current, const std::set<Uuid>& picks)
{
    std::vector<int> chosen;
    for (int k = 0; k < int(clips.size()); ++k)
        if (k == current || picks.count(clips[size_t(k)].id))
            chosen.push_back(k);
    return chosen;
}
