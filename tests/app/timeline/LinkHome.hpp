/*
 * Gives each test its own configuration and state directories inside the home set up by the base
 * class, and builds clip and project records in memory from a few defaults.
 */
#pragma once
// A home of its own for one test (link folder, project files, user defaults), and small records.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/link/Project.hpp"
#include "tests/core/link/LinkTestHome.hpp"

class LinkHome : public LinkTestHome {
protected:
    // The base class is constructed before these members, so m_home is ready when their
    // initialisers read it.
    testing_support::ScopedEnv m_configEnv{"XDG_CONFIG_HOME", (m_home / ".config").string()};
    testing_support::ScopedEnv m_stateEnv{"XDG_STATE_HOME", (m_home / ".local/state").string()};
};

namespace link_fixtures {

inline ClipRecord clip(const std::string& name, std::optional<double> start, double duration = 10.0,
                       std::optional<int> lane = std::nullopt)
{
    ClipRecord c;
    c.id = Uuid::random();
    c.name = name;
    c.path = "/media/" + name + ".mov";
    c.timelineStart = start;
    c.sourceIn = 0.0;
    c.sourceDuration = duration;
    c.lane = lane;
    return c;
}

inline Project project(std::vector<ClipRecord> clips, std::optional<std::string> name = "Timeline")
{
    Project p;
    p.clips = std::move(clips);
    // Reads p.clips, not the parameter, which was moved from above; without clips nothing is
    // selected.
    p.selected = p.clips.empty() ? std::nullopt : std::optional<Uuid>(p.clips.front().id);
    p.timelineName = std::move(name);
    return p;
}

} // namespace link_fixtures
