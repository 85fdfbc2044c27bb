#pragma once
// The record handed to a timeline effect: the project's timeline flattened to one clip record per
// piece of the timeline, with the groups and, when some clip has cuts, the clips as the project
// holds them.

#include <optional>
#include <string>
#include <vector>

#include "core/link/ClipGroup.hpp"
#include "core/link/ClipRecord.hpp"
#include "core/model/JsonCoding.hpp"

namespace FinalCutLink {

struct LinkedTimeline {
    std::optional<std::string> name;
    std::vector<ClipRecord> clips;
    std::optional<std::vector<ClipGroup>> groups;
    std::optional<std::vector<ClipRecord>> sources; // only when some clip has cuts

    // From a project's clips: each clip's timeline pieces in order; the clips themselves as sources
    // when at least one has a cut list.
    static LinkedTimeline make(std::optional<std::string> name, const std::vector<ClipRecord>& clips,
                               std::optional<std::vector<ClipGroup>> groups);

    // The list a project is rebuilt from: sources when present, else clips.
    const std::vector<ClipRecord>& editable() const { return sources ? *sources : clips; }
};

// The clip under a timeline time: the first whose piece at that time lies on the primary storyline,
// else the first that holds the time on any lane, else nothing.
std::optional<ClipRecord> clip(double seconds, const std::vector<ClipRecord>& clips);

} // namespace FinalCutLink

template<> struct json::Coding<FinalCutLink::LinkedTimeline> {
    static Value encode(const FinalCutLink::LinkedTimeline& timeline);
    static FinalCutLink::LinkedTimeline decode(const Value& value);
};
