#pragma once
// Small FCPXML documents for the reader's tests.

#include <string>

#include <gtest/gtest.h>

#include "app/timeline/FinalCutTimeline.hpp"

namespace timeline_fixtures {

// A video asset "a<id>" with a 100-second file at /media/<id>.mov.
inline std::string asset(const std::string& id, const std::string& start = "0s")
{
    return "<asset id=\"" + id + "\" name=\"Asset " + id + "\" start=\"" + start +
        "\" duration=\"100s\" hasVideo=\"1\"><media-rep kind=\"original-media\" src=\"file:///media/" + id +
        ".mov\"/></asset>";
}

inline std::string document(const std::string& resources, const std::string& spine, const std::string& tcStart = "0s")
{
    return "<?xml version=\"1.0\"?>\n<fcpxml version=\"1.11\"><resources>" + resources +
        "</resources><library><event><project name=\"P\"><sequence tcStart=\"" + tcStart + "\"><spine>" + spine +
        "</spine></sequence></project></event></library></fcpxml>";
}

// The one timeline of a document read without a base.
inline FinalCutTimeline::Timeline only(const std::string& xml)
{
    const auto timelines = FinalCutTimeline::read(xml, std::nullopt);
    if (timelines.size() != 1) {
        ADD_FAILURE() << "expected one timeline, got " << timelines.size();
        return {};
    }
    return timelines.front();
}

} // namespace timeline_fixtures
