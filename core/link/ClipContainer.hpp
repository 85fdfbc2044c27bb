#pragma once
// The compound or multicam clip a timeline clip was taken from, and one stretch of a multicam angle.

#include <functional>
#include <optional>
#include <string>

#include "core/model/JsonCoding.hpp"

struct ClipContainer {
    enum class Kind { compound, multicam };

    Kind kind = Kind::compound;
    std::string name;
    std::optional<std::string> angle;

    // The letter shown on a clip card: "M" for multicam, "C" for compound.
    const char* badge() const { return kind == Kind::multicam ? "M" : "C"; }

    bool operator==(const ClipContainer&) const = default;
};

// Hashing covers all three fields, like equality.
template<> struct std::hash<ClipContainer> {
    size_t operator()(const ClipContainer& c) const noexcept
    {
        size_t h = std::hash<int>()(int(c.kind));
        h = h * 31 + std::hash<std::string>()(c.name);
        return h * 31 + std::hash<std::optional<std::string>>()(c.angle);
    }
};

template<> struct json::EnumNames<ClipContainer::Kind> {
    static constexpr std::array<std::pair<ClipContainer::Kind, const char*>, 2> table{
        {{ClipContainer::Kind::compound, "compound"}, {ClipContainer::Kind::multicam, "multicam"}}};
};

template<> struct json::Coding<ClipContainer> {
    static Value encode(const ClipContainer& c)
    {
        return ObjectWriter().required("kind", c.kind).required("name", c.name).optional("angle", c.angle).take();
    }
    static ClipContainer decode(const Value& value)
    {
        const ObjectReader r(value);
        return {r.required<ClipContainer::Kind>("kind"), r.required<std::string>("name"),
                r.optional<std::string>("angle")};
    }
};

// One stretch of the timeline during which a multicam clip shows a given angle.
struct ClipCut {
    double start = 0.0;    // timeline seconds where the stretch begins
    double duration = 0.0; // seconds
    double file = 0.0;     // source-file seconds shown at start
    std::optional<int> lane;

    bool holds(double timelineSeconds) const { return start <= timelineSeconds && timelineSeconds < start + duration; }

    bool operator==(const ClipCut&) const = default;
};

template<> struct json::Coding<ClipCut> {
    static Value encode(const ClipCut& c)
    {
        return ObjectWriter()
            .required("start", c.start)
            .required("duration", c.duration)
            .required("file", c.file)
            .optional("lane", c.lane)
            .take();
    }
    static ClipCut decode(const Value& value)
    {
        const ObjectReader r(value);
        return {r.required<double>("start"), r.required<double>("duration"), r.required<double>("file"),
                r.optional<int>("lane")};
    }
};
