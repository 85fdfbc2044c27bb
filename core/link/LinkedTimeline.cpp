/*
 * Makes the record for a timeline effect, finds the clip under a time, and converts the record to
 * and from JSON. Flattening replaces each clip by its timeline pieces, so the clips as given are
 * kept beside them once one has cuts.
 */
#include "core/link/LinkedTimeline.hpp"

#include <algorithm>

namespace FinalCutLink {

LinkedTimeline LinkedTimeline::make(std::optional<std::string> name, const std::vector<ClipRecord>& clips,
                                    std::optional<std::vector<ClipGroup>> groups)
{
    LinkedTimeline timeline;
    timeline.name = std::move(name);
    timeline.groups = std::move(groups);
    for (const ClipRecord& clip : clips) {
        std::vector<ClipRecord> pieces = clip.timelinePieces();
        // The pieces are a local list, so their records are moved out and not copied again.
        timeline.clips.insert(timeline.clips.end(), std::make_move_iterator(pieces.begin()),
                              std::make_move_iterator(pieces.end()));
    }
    // Presence of the list decides, so a clip with an empty cut list also causes the sources to be
    // kept.
    if (std::any_of(clips.begin(), clips.end(), [](const ClipRecord& clip) { return clip.cuts.has_value(); }))
        timeline.sources = clips;
    return timeline;
}

std::optional<ClipRecord> clip(double seconds, const std::vector<ClipRecord>& clips)
{
    // Two passes, so that a clip on a lane listed earlier cannot hide one on the primary
    // storyline. The whole clip is returned, not the piece found.
    for (const ClipRecord& candidate : clips) {
        const auto piece = candidate.cut(seconds);
        if (piece && !piece->lane)
            return candidate;
    }
    for (const ClipRecord& candidate : clips)
        if (candidate.contains(seconds))
            return candidate;
    return std::nullopt;
}

} // namespace FinalCutLink

json::Value json::Coding<FinalCutLink::LinkedTimeline>::encode(const FinalCutLink::LinkedTimeline& timeline)
{
    return ObjectWriter()
        .optional("name", timeline.name)
        .required("clips", timeline.clips)
        .optional("groups", timeline.groups)
        .optional("sources", timeline.sources)
        .take();
}

FinalCutLink::LinkedTimeline json::Coding<FinalCutLink::LinkedTimeline>::decode(const Value& value)
{
    const ObjectReader reader(value);
    FinalCutLink::LinkedTimeline timeline;
    timeline.name = reader.optional<std::string>("name");
    timeline.clips = reader.required<std::vector<ClipRecord>>("clips");
    timeline.groups = reader.optional<std::vector<ClipGroup>>("groups");
    timeline.sources = reader.optional<std::vector<ClipRecord>>("sources");
    return timeline;
}
