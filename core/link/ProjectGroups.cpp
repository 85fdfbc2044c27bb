/*
 * Keeps the flows of grouped clips in step. The flows of a group member are built from three runs:
 * the group's pre flows, the clip's own unmarked flows and the group's post flows, with the mark
 * on a flow telling which run it belongs to. syncGroup takes one clip as the truth, stores its
 * marked flows in the ClipGroup and rebuilds the other members around their own flows. A change to
 * marked flows therefore needs syncGroup on that same clip before another member is synced, or it
 * is overwritten.
 */
#include <algorithm>

#include "core/link/Project.hpp"

namespace {

std::vector<Flow> unmarked(const std::optional<std::vector<Flow>>& flows)
{
    std::vector<Flow> own;
    if (flows)
        std::copy_if(flows->begin(), flows->end(), std::back_inserter(own), [](const Flow& f) { return !f.group; });
    return own;
}

std::vector<Flow> marked(const std::vector<Flow>& flows, GroupPart part)
{
    std::vector<Flow> result;
    std::copy_if(flows.begin(), flows.end(), std::back_inserter(result),
                 [part](const Flow& f) { return f.group == part; });
    return result;
}

// The own flows come by value so they can be moved out; pre and post are copied because the group
// hands them to several members.
std::vector<Flow> joined(const std::vector<Flow>& pre, std::vector<Flow> own, const std::vector<Flow>& post)
{
    std::vector<Flow> result = pre;
    result.insert(result.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    result.insert(result.end(), post.begin(), post.end());
    return result;
}

void unmark(std::vector<Flow>& flows)
{
    for (Flow& flow : flows)
        flow.group.reset();
}

} // namespace

// A missing id, a missing group list and an id that matches no group give the same empty result,
// so callers treat a dangling id as ungrouped.
std::optional<size_t> Project::groupIndex(const std::optional<Uuid>& id) const
{
    if (!id || !groups)
        return std::nullopt;
    const auto it = std::find_if(groups->begin(), groups->end(), [&](const ClipGroup& g) { return g.id == *id; });
    if (it == groups->end())
        return std::nullopt;
    return size_t(it - groups->begin());
}

std::vector<size_t> Project::members(const Uuid& group) const
{
    std::vector<size_t> indices;
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].group == group)
            indices.push_back(i);
    return indices;
}

void Project::syncGroup(size_t index)
{
    if (index >= clips.size())
        return;
    ClipRecord& clip = clips[index];
    std::vector<Flow> arranged = ClipGroup::arranged(clip.grade.flows.value_or(std::vector<Flow>{}));
    const std::optional<size_t> g = groupIndex(clip.group);
    if (!g) {
        // Without a group, absent flows stay absent instead of becoming an empty list.
        if (!clip.grade.flows)
            return;
        unmark(arranged);
        clip.grade.flows = std::move(arranged);
        return;
    }
    ClipGroup& group = (*groups)[*g];
    group.pre = marked(arranged, GroupPart::pre);
    group.post = marked(arranged, GroupPart::post);
    clip.grade.flows = std::move(arranged);
    for (const size_t member : members(group.id)) {
        if (member == index)
            continue;
        Grade& grade = clips[member].grade;
        // The member's old marked flows are dropped and only its own survive: with pre [A] and
        // post [C], a member holding [B, x, D], where x is unmarked, becomes [A, x, C].
        grade.flows = joined(group.pre, unmarked(grade.flows), group.post);
    }
}

std::optional<Uuid> Project::createGroup(const std::string& name, int color, size_t index)
{
    if (index >= clips.size())
        return std::nullopt;
    removeFromGroup(index);
    ClipRecord& clip = clips[index];
    std::vector<Flow> flows = clip.grade.flows.value_or(std::vector<Flow>{});

    // The list size stands for "no output flow"; no index reaches it, so nothing is then marked
    // post.
    size_t lastOutput = flows.size();
    for (size_t k = flows.size(); k-- > 0;)
        if (flows[k].holds(Flow::output)) {
            lastOutput = k;
            break;
        }
    // Input, plain, output, plain gives lastOutput 2 and the marks pre, none, post, post. Position
    // is tested first, so an input flow after the last output is post as well.
    for (size_t k = 0; k < flows.size(); ++k) {
        if (k >= lastOutput)
            flows[k].group = GroupPart::post;
        else if (flows[k].holds(Flow::input))
            flows[k].group = GroupPart::pre;
        else
            flows[k].group.reset();
    }

    ClipGroup group;
    group.id = Uuid::random();
    group.name = name;
    group.color = color;
    group.source = clip.id;
    group.templateFlows = unmarked(flows);
    const Uuid id = group.id;
    if (!groups)
        groups.emplace();
    groups->push_back(std::move(group));

    // The group must be in the list, and the clip must carry its id and marked flows, before
    // syncGroup runs: it finds the group through the clip and fills pre and post from those marks.
    clip.group = id;
    clip.grade.flows = std::move(flows);
    syncGroup(index);
    return id;
}

void Project::removeFromGroup(size_t index)
{
    if (index >= clips.size() || !clips[index].group)
        return;
    ClipRecord& clip = clips[index];
    // The flows stay on the clip as its own; the group remains even when this was its last member.
    clip.group.reset();
    if (clip.grade.flows)
        unmark(*clip.grade.flows);
}

void Project::add(size_t index, const Uuid& id)
{
    if (index >= clips.size())
        return;
    const std::optional<size_t> g = groupIndex(id);
    // A clip already in the group is left alone, since joining again would replace its own flows
    // with the donor's.
    if (!g || clips[index].group == id)
        return;
    const ClipGroup& group = (*groups)[*g];

    const ClipRecord* donor = nullptr;
    const auto source = std::find_if(clips.begin(), clips.end(), [&](const ClipRecord& c) {
        return group.source && c.id == *group.source && c.group == id;
    });
    if (source != clips.end())
        donor = &*source;
    else if (const std::vector<size_t> m = members(id); !m.empty())
        donor = &clips[m.front()];

    // The newcomer's earlier flows are discarded. Its own part comes from the source clip if that
    // is still a member, else from the first member, else from the template saved at creation.
    std::vector<Flow> own = donor ? unmarked(donor->grade.flows) : group.templateFlows.value_or(std::vector<Flow>{});
    std::vector<Flow> flows = joined(group.pre, std::move(own), group.post);

    ClipRecord& clip = clips[index];
    clip.group = id;
    clip.grade.flows = std::move(flows);
    if (!clip.grade.workingSpace)
        clip.grade.workingSpace = WorkingSpace::davinci;
}

void Project::clearFlows(size_t index)
{
    if (index >= clips.size())
        return;
    ClipRecord& clip = clips[index];
    std::vector<Flow> kept;
    // Marked flows belong to the whole group, so clearing one member keeps them. Other clips end
    // with an empty list, not an absent one.
    if (clip.group && clip.grade.flows)
        std::copy_if(clip.grade.flows->begin(), clip.grade.flows->end(), std::back_inserter(kept),
                     [](const Flow& f) { return f.group.has_value(); });
    clip.grade.flows = std::move(kept);
}

void Project::deleteGroup(const Uuid& id)
{
    // The indices are a separate list, so resetting ids while looping does not disturb the walk.
    for (const size_t member : members(id))
        removeFromGroup(member);
    if (!groups)
        return;
    std::erase_if(*groups, [&](const ClipGroup& g) { return g.id == id; });
    if (groups->empty())
        groups.reset();
}
