#pragma once
// Clips for the group tests: each with an input CST flow, a flow of its own and an output CST flow.

#include <string>
#include <vector>

#include "core/link/ClipRecord.hpp"

namespace clip_fixtures {

inline Flow flow(const std::string& name, std::vector<std::string> tools = {})
{
    Flow made;
    made.name = name;
    made.tools = std::move(tools);
    return made;
}

inline ClipRecord clip(const std::string& name)
{
    ClipRecord record;
    record.id = Uuid::random();
    record.name = name;
    record.grade.flows = std::vector<Flow>{flow("In", {Flow::input}), flow(name + " own"), flow("Out", {Flow::output})};
    return record;
}

} // namespace clip_fixtures
