#include "core/link/GradeMatch.hpp"

#include <algorithm>
#include <cmath>
#include <list>
#include <optional>
#include <set>

namespace GradeMatch {
namespace {

double startOf(const ClipRecord& clip) { return clip.timelineStart.value_or(0.0); }

double distance(const ClipRecord& a, const ClipRecord& b) { return std::abs(startOf(a) - startOf(b)); }

bool hasMaterial(const ClipRecord& clip) { return clip.sourceIn && clip.sourceDuration && *clip.sourceDuration > 0; }

// Pass 1: the pool clip of the same path and source in nearest on the timeline, taken out of the pool.
std::optional<ClipRecord> takeExact(std::list<ClipRecord>& pool, const ClipRecord& clip)
{
    auto best = pool.end();
    for (auto it = pool.begin(); it != pool.end(); ++it) {
        if (it->path != clip.path || it->sourceIn != clip.sourceIn)
            continue;
        if (best == pool.end() || distance(*it, clip) < distance(*best, clip))
            best = it;
    }
    if (best == pool.end())
        return std::nullopt;
    ClipRecord taken = *best;
    pool.erase(best);
    return taken;
}

double overlap(const ClipRecord& a, const ClipRecord& b)
{
    const auto ra = a.fileRange();
    const auto rb = b.fileRange();
    if (!ra || !rb)
        return 0.0;
    return std::min(ra->second, rb->second) - std::max(ra->first, rb->first);
}

// Pass 2: the old clip of the same path whose material overlaps the clip's most.
const ClipRecord* bestOverlap(const std::vector<ClipRecord>& previous, const ClipRecord& clip)
{
    const ClipRecord* best = nullptr;
    double bestOverlap = 0.0;
    for (const ClipRecord& old : previous) {
        if (old.path != clip.path || !hasMaterial(old))
            continue;
        const double shared = overlap(old, clip);
        if (!(shared > 0))
            continue;
        if (!best || shared > bestOverlap || (shared == bestOverlap && distance(old, clip) < distance(*best, clip))) {
            best = &old;
            bestOverlap = shared;
        }
    }
    return best;
}

} // namespace

std::vector<ClipRecord> apply(std::vector<ClipRecord> clips, const std::vector<ClipRecord>& previous)
{
    std::list<ClipRecord> pool(previous.begin(), previous.end());
    std::set<Uuid> used;
    std::vector<bool> matched(clips.size(), false);
    for (size_t i = 0; i < clips.size(); ++i) {
        if (const auto old = takeExact(pool, clips[i])) {
            clips[i].id = old->id;
            clips[i].grade = old->grade;
            clips[i].group = old->group;
            used.insert(old->id);
            matched[i] = true;
        }
    }
    for (size_t i = 0; i < clips.size(); ++i) {
        if (matched[i] || !hasMaterial(clips[i]))
            continue;
        if (const ClipRecord* old = bestOverlap(previous, clips[i])) {
            clips[i].grade = old->grade;
            clips[i].group = old->group;
            if (used.insert(old->id).second)
                clips[i].id = old->id;
            matched[i] = true;
        }
    }
    for (size_t i = 0; i < clips.size(); ++i) {
        if (!matched[i]) {
            clips[i].grade.flows = std::vector<Flow>{};
            clips[i].grade.workingSpace = WorkingSpace::davinci;
        }
    }
    return clips;
}

} // namespace GradeMatch
