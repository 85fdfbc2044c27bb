#pragma once
// Tiny projects for the flow editor: clips whose grades hold a few named flows, an editor over them
// with a hand-set clock and hooks that count what they were asked.

#include <string>
#include <vector>

#include "app/flow/FlowEditor.hpp"

namespace flow_fixtures {

inline Flow flow(std::string name, std::vector<std::string> tools = {})
{
    Flow f;
    f.name = std::move(name);
    f.tools = std::move(tools);
    return f;
}

inline ClipRecord clip(std::vector<Flow> flows)
{
    ClipRecord c;
    c.id = Uuid::random();
    c.name = "clip";
    c.seconds = 1;
    c.grade.flows = std::move(flows);
    return c;
}

// A clip with flows named A, B, C, ... without tools.
inline ClipRecord namedFlows(int count)
{
    std::vector<Flow> flows;
    for (int i = 0; i < count; ++i)
        flows.push_back(flow(std::string(1, static_cast<char>('A' + i))));
    return clip(flows);
}

struct Bench {
    Project project;
    FlowEditState state;
    double now = 100;
    int refreshes = 0;
    int rebuilds = 0;
    int syncs = 0;
    int renders = 0;
    int dirtied = 0;
    std::vector<int> tabs;
    std::vector<ToolRoute> routes;
    std::optional<bool> logMode;
    bool autoArrange = true;
    FlowEditor editor;

    explicit Bench(std::vector<ClipRecord> clips)
        : project(makeProject(std::move(clips))), editor(project, state, hooks(), [this] { return now; })
    {
    }

    static Project makeProject(std::vector<ClipRecord> clips)
    {
        Project p;
        p.clips = std::move(clips);
        p.selected = p.clips.front().id;
        return p;
    }

    FlowEditor::Hooks hooks()
    {
        FlowEditor::Hooks h;
        h.refreshFlow = [this](bool rebuild) {
            ++refreshes;
            rebuilds += rebuild ? 1 : 0;
        };
        h.syncControls = [this] { ++syncs; };
        h.requestRender = [this] { ++renders; };
        h.markDirty = [this] { ++dirtied; };
        h.showInspectorTab = [this](int tab) { tabs.push_back(tab); };
        h.showTool = [this](const ToolRoute& route) { routes.push_back(route); };
        h.setLogMode = [this](bool on) { logMode = on; };
        h.autoArrange = [this] { return autoArrange; };
        h.setAutoArrange = [this](bool on) { autoArrange = on; };
        h.flowRowY = [] { return 44.0; };
        return h;
    }

    Grade& grade(size_t clipIndex = 0) { return project.clips[clipIndex].grade; }
    std::vector<Flow>& flows(size_t clipIndex = 0) { return *project.clips[clipIndex].grade.flows; }
    std::vector<std::string> names(size_t clipIndex = 0)
    {
        std::vector<std::string> out;
        for (const Flow& f : flows(clipIndex))
            out.push_back(f.name);
        return out;
    }
    // An edit that changes the exposure of the first flow's settings.
    void nudge(double value, size_t clipIndex = 0)
    {
        project.selected = project.clips[clipIndex].id;
        editor.editGraph([value](Grade& g) { (*g.flows)[0].settings.exposure = value; });
    }
};

} // namespace flow_fixtures
