#pragma once
// A group of clips sharing the nodes placed before and after each member's own nodes.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/model/Flow.hpp"
#include "core/model/Uuid.hpp"
#include "core/model/Vec3.hpp"

struct ClipGroup {
    Uuid id;
    std::string name;
    int color = 0;
    std::vector<Flow> pre;
    std::vector<Flow> post;
    std::optional<Uuid> source;
    std::optional<std::vector<Flow>> templateFlows; // JSON key "template"

    struct PaletteEntry {
        const char* name;
        Vec3 rgb;
    };
    // The group palette; a group's color is an index into it.
    static const std::array<PaletteEntry, 8>& colors();
    // The palette colour of color, the index clamped to the palette.
    Vec3 rgb() const;

    // The nodes marked pre, then the unmarked ones, then those marked post, each keeping its order.
    static std::vector<Flow> arranged(const std::vector<Flow>& flows);

    bool operator==(const ClipGroup&) const = default;
};

template<> struct json::Coding<ClipGroup> {
    static Value encode(const ClipGroup& group);
    static ClipGroup decode(const Value& value);
};
