#pragma once
// Tiny projects for the flow editor: clips whose grades hold a few named flows, an editor over them
// with a hand-set clock and a host that records what it was asked.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/flow/FlowEditor.hpp"
#include "core/model/CubeLUT.hpp"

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

// The controller's side of the editor: records what it was asked and answers from its fields.
struct RecordingHost : FlowEditor::Host {
    int refreshes = 0;
    int rebuilds = 0;
    int syncs = 0;
    int renders = 0;
    int dirtied = 0;
    // Every call that refreshes a view, in order.
    std::vector<std::string> calls;
    std::vector<int> tabs;
    std::vector<ToolRoute> routes;
    std::vector<Uuid> selected;
    std::vector<Uuid> dropped;
    std::optional<bool> logMode;
    bool autoArrangeOn = true;
    int segment = 0;
    bool hoverEnded = false;
    // The LUT files that load; unset, the library folder decides.
    std::optional<std::set<std::string>> loadable;
    std::map<std::string, std::string> lutNames;

    void refreshFlow(bool rebuild) override
    {
        ++refreshes;
        rebuilds += rebuild ? 1 : 0;
        calls.push_back(rebuild ? "cards" : "restyle");
    }
    void syncControls() override
    {
        ++syncs;
        calls.push_back("sync");
    }
    void requestRender() override
    {
        ++renders;
        calls.push_back("render");
    }
    void markDirty() override { ++dirtied; }
    void select(const Uuid& clip) override { selected.push_back(clip); }
    void dropThumbnail(const Uuid& clip) override { dropped.push_back(clip); }
    void rebuildStrip() override { calls.push_back("strip"); }
    void loadThumbnails() override { calls.push_back("thumbnails"); }
    void reloadGroupsPanel() override { calls.push_back("groups"); }
    void showTool(const ToolRoute& route) override { routes.push_back(route); }
    void showInspectorTab(int tab) override { tabs.push_back(tab); }
    void scrollCardIntoView(int) override { }
    void focusFlowDocument() override { }
    void focusFlowLabel() override { calls.push_back("label"); }
    int toolSegment() const override { return segment; }
    double flowRowY() const override { return 44.0; }
    bool autoArrange() const override { return autoArrangeOn; }
    void setAutoArrange(bool on) override { autoArrangeOn = on; }
    void setLogMode(bool on) override { logMode = on; }
    void endHoverPreview() override { hoverEnded = true; }
    bool lutLoads(const std::string& file) const override
    {
        return loadable ? loadable->count(file) > 0 : CubeLUT::named(file) != nullptr;
    }
    std::optional<std::string> lutName(const std::string& file) const override
    {
        const auto found = lutNames.find(file);
        return found == lutNames.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
};

struct Bench {
    Project project;
    FlowEditState state;
    double now = 100;
    RecordingHost host;
    FlowEditor editor;

    explicit Bench(std::vector<ClipRecord> clips)
        : project(makeProject(std::move(clips))), editor(project, state, host, [this] { return now; })
    {
    }

    static Project makeProject(std::vector<ClipRecord> clips)
    {
        Project p;
        p.clips = std::move(clips);
        p.selected = p.clips.front().id;
        return p;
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
