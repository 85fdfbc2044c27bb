#pragma once
// One clip of a project, with the mapping between its timeline seconds and its source-file seconds.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/link/ClipContainer.hpp"
#include "core/model/Grade.hpp"
#include "core/model/Uuid.hpp"

struct ClipRecord {
    Uuid id;
    std::string name;
    std::optional<std::string> path;
    std::optional<int> demo;
    double seconds = 0.0;
    Grade grade;
    std::optional<double> sourceIn;
    std::optional<double> sourceDuration;
    std::optional<std::string> finalCutInstance;
    std::optional<double> timelineStart;
    std::optional<int> lane;
    std::optional<Uuid> group;
    std::optional<std::vector<std::vector<double>>> retime;
    std::optional<double> volume;
    std::optional<ClipContainer> container;
    std::optional<std::vector<ClipCut>> cuts;

    // Offsets are timeline seconds from the clip's start.
    double fileSeconds(double offset) const;
    double offset(double fileSeconds) const;
    std::optional<double> sourceLength() const;
    // The closed range of file seconds the clip covers.
    std::optional<std::pair<double, double>> fileRange() const;
    std::optional<ClipCut> cut(double timelineSeconds) const;
    bool contains(double timelineSeconds) const;
    std::optional<double> fileSecondsAtTimeline(double timelineSeconds) const;
    std::optional<double> timelineSecondsAtFile(double fileSeconds) const;
    // One record per timeline stretch: the clip itself, or a copy per cut.
    std::vector<ClipRecord> timelinePieces() const;
};

template<> struct json::Coding<ClipRecord> {
    static Value encode(const ClipRecord& clip);
    static ClipRecord decode(const Value& value);
};
