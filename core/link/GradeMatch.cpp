#include "core/link/GradeMatch.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace GradeMatch {
namespace {

double startOf(const ClipRecord& clip) { return clip.timelineStart.value_or(0.0); }

double distance(const ClipRecord& a, const ClipRecord& b) { return std::abs(startOf(a) - startOf(b)); }

bool hasMaterial(const ClipRecord& clip) { return clip.sourceIn && clip.sourceDuration && *clip.sourceDuration > 0; }

// Candidates share the path and the source in, compared as numbers: -0 is 0, and a NaN source in
// matches nothing (none is keyed).
using ExactKey = std::pair<std::optional<std::string>, std::optional<double>>;

std::optional<ExactKey> exactKey(const ClipRecord& clip)
{
    if (clip.sourceIn && std::isnan(*clip.sourceIn))
        return std::nullopt;
    return ExactKey{clip.path, clip.sourceIn ? std::optional(*clip.sourceIn + 0.0) : std::nullopt};
}

// The old clips of one key still in the pool: by timeline start, each start with its pool places
// (the earlier place wins a tie), and in pool order for keys whose starts are not all finite.
struct ExactGroup {
    std::map<double, std::set<std::size_t>> byStart;
    std::set<std::size_t> inOrder;
    bool finite = true;
};

// Pass 1's pool, indexed, so that a new clip looks only at the old clips of its key.
class ExactPool {
public:
    explicit ExactPool(const std::vector<ClipRecord>& previous) : m_previous(previous)
    {
        for (std::size_t i = 0; i < previous.size(); ++i) {
            const auto key = exactKey(previous[i]);
            if (!key)
                continue;
            ExactGroup& group = m_groups[*key];
            const double start = startOf(previous[i]);
            group.inOrder.insert(i);
            if (std::isfinite(start))
                group.byStart[start + 0.0].insert(i);
            else
                group.finite = false;
        }
    }

    // The pool clip nearest the clip on the timeline, taken out of the pool.
    std::optional<std::size_t> take(const ClipRecord& clip)
    {
        const auto key = exactKey(clip);
        if (!key)
            return std::nullopt;
        const auto found = m_groups.find(*key);
        if (found == m_groups.end() || found->second.inOrder.empty())
            return std::nullopt;
        ExactGroup& group = found->second;
        const std::size_t best = group.finite && std::isfinite(startOf(clip)) ? nearest(group, startOf(clip))
                                                                              : firstNearest(group, clip);
        group.inOrder.erase(best);
        const auto places = group.byStart.find(startOf(m_previous[best]) + 0.0);
        if (places != group.byStart.end() && places->second.erase(best) && places->second.empty())
            group.byStart.erase(places);
        return best;
    }

private:
    // Distances grow away from `start` on either side, so the nearest starts lie next to it: the
    // smallest distance, then the earliest pool place among every start at that distance.
    static std::size_t nearest(const ExactGroup& group, double start)
    {
        const auto& starts = group.byStart;
        const auto right = starts.lower_bound(start);
        double shortest = INFINITY;
        if (right != starts.end())
            shortest = std::abs(right->first - start);
        if (right != starts.begin())
            shortest = std::min(shortest, std::abs(std::prev(right)->first - start));
        std::size_t best = SIZE_MAX;
        for (auto it = right; it != starts.end() && std::abs(it->first - start) == shortest; ++it)
            best = std::min(best, *it->second.begin());
        for (auto it = right; it != starts.begin() && std::abs(std::prev(it)->first - start) == shortest; --it)
            best = std::min(best, *std::prev(it)->second.begin());
        return best;
    }

    // With starts that are not finite, the pool's own order decides as a plain walk would.
    std::size_t firstNearest(const ExactGroup& group, const ClipRecord& clip) const
    {
        std::size_t best = *group.inOrder.begin();
        for (const std::size_t i : group.inOrder)
            if (distance(m_previous[i], clip) < distance(m_previous[best], clip))
                best = i;
        return best;
    }

    const std::vector<ClipRecord>& m_previous;
    std::map<ExactKey, ExactGroup> m_groups;
};

double overlap(const ClipRecord& a, const ClipRecord& b)
{
    const auto ra = a.fileRange();
    const auto rb = b.fileRange();
    if (!ra || !rb)
        return 0.0;
    return std::min(ra->second, rb->second) - std::max(ra->first, rb->first);
}

// The old clips of one path with material, for pass 2.
struct OverlapGroup {
    // Those with a file range of numbers, by the range's start, with the largest range end up to
    // each of them; and those whose range holds a NaN, always looked at.
    std::vector<std::pair<double, std::size_t>> byLow;
    std::vector<double> highestUpTo;
    std::vector<std::size_t> others;
    bool finiteStarts = true;
};

// Pass 2's candidates, indexed by path, so that a clip looks only at old clips that may overlap it.
class OverlapIndex {
public:
    explicit OverlapIndex(const std::vector<ClipRecord>& previous) : m_previous(previous)
    {
        for (std::size_t i = 0; i < previous.size(); ++i) {
            if (!hasMaterial(previous[i]))
                continue;
            OverlapGroup& group = m_groups[previous[i].path];
            group.finiteStarts = group.finiteStarts && std::isfinite(startOf(previous[i]));
            const auto range = previous[i].fileRange();
            if (range && !std::isnan(range->first) && !std::isnan(range->second))
                group.byLow.emplace_back(range->first, i);
            else
                group.others.push_back(i);
        }
        for (auto& [path, group] : m_groups) {
            std::sort(group.byLow.begin(), group.byLow.end());
            double highest = -INFINITY;
            for (const auto& [low, i] : group.byLow) {
                highest = std::max(highest, m_previous[i].fileRange()->second);
                group.highestUpTo.push_back(highest);
            }
        }
    }

    // The old clip whose material overlaps the clip's most; on equal overlap the nearer on the
    // timeline, then the earlier.
    const ClipRecord* best(const ClipRecord& clip) const
    {
        const auto found = m_groups.find(clip.path);
        const auto range = clip.fileRange();
        if (found == m_groups.end() || !range)
            return nullptr;
        const OverlapGroup& group = found->second;
        if (!group.finiteStarts || !std::isfinite(startOf(clip)) || std::isnan(range->first) ||
            std::isnan(range->second))
            return walk(group, clip);
        std::optional<std::size_t> best;
        double bestOverlap = 0.0;
        const auto consider = [&](std::size_t i) {
            const double shared = overlap(m_previous[i], clip);
            if (!(shared > 0))
                return;
            const double d = distance(m_previous[i], clip);
            const double bestDistance = best ? distance(m_previous[*best], clip) : 0.0;
            if (!best || shared > bestOverlap ||
                (shared == bestOverlap && (d < bestDistance || (d == bestDistance && i < *best)))) {
                best = i;
                bestOverlap = shared;
            }
        };
        for (const std::size_t i : group.others)
            consider(i);
        // Ranges that start at or after the clip's end, or end at or before its start, share nothing.
        const auto end = std::lower_bound(group.byLow.begin(), group.byLow.end(), range->second,
                                          [](const auto& entry, double high) { return entry.first < high; });
        for (auto j = std::size_t(end - group.byLow.begin()); j > 0 && group.highestUpTo[j - 1] > range->first; --j)
            consider(group.byLow[j - 1].second);
        return best ? &m_previous[*best] : nullptr;
    }

private:
    // With starts or ranges that are not numbers, every candidate in order, as a plain walk would.
    const ClipRecord* walk(const OverlapGroup& group, const ClipRecord& clip) const
    {
        std::vector<std::size_t> candidates = group.others;
        for (const auto& entry : group.byLow)
            candidates.push_back(entry.second);
        std::sort(candidates.begin(), candidates.end());
        const ClipRecord* best = nullptr;
        double bestOverlap = 0.0;
        for (const std::size_t i : candidates) {
            const ClipRecord& old = m_previous[i];
            const double shared = overlap(old, clip);
            if (!(shared > 0))
                continue;
            if (!best || shared > bestOverlap ||
                (shared == bestOverlap && distance(old, clip) < distance(*best, clip))) {
                best = &old;
                bestOverlap = shared;
            }
        }
        return best;
    }

    const std::vector<ClipRecord>& m_previous;
    std::map<std::optional<std::string>, OverlapGroup> m_groups;
};

} // namespace

std::vector<ClipRecord> apply(std::vector<ClipRecord> clips, const std::vector<ClipRecord>& previous)
{
    ExactPool pool(previous);
    std::set<Uuid> used;
    std::vector<bool> matched(clips.size(), false);
    for (size_t i = 0; i < clips.size(); ++i) {
        if (const auto taken = pool.take(clips[i])) {
            const ClipRecord& old = previous[*taken];
            clips[i].id = old.id;
            clips[i].grade = old.grade;
            clips[i].group = old.group;
            used.insert(old.id);
            matched[i] = true;
        }
    }
    const OverlapIndex overlaps(previous);
    for (size_t i = 0; i < clips.size(); ++i) {
        if (matched[i] || !hasMaterial(clips[i]))
            continue;
        if (const ClipRecord* old = overlaps.best(clips[i])) {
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
