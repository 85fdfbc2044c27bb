#pragma once
// The editing core of the flow graph: the edit funnel every grade change passes, undo and redo, the
// flow selection, creating flows and putting tools on them, and the flow operations. It works on the
// controller's project and flow state and reaches the views only through its host, so it runs
// without any window.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/flow/FlowEditState.hpp"
#include "app/flow/ToolRoute.hpp"
#include "core/link/Project.hpp"

class FlowEditor {
public:
    // What the editor asks of the rest of the application: the controller implements every member,
    // and so do the tests' recording fakes.
    class Host {
    public:
        virtual ~Host() = default;
        virtual void refreshFlow(bool rebuildCards) = 0;
        virtual void syncControls() = 0;
        virtual void requestRender() = 0;
        // Sets the dirty flag, which schedules the autosave.
        virtual void markDirty() = 0;
        // Makes a clip the selected one, with everything that follows a selection.
        virtual void select(const Uuid& clip) = 0;
        virtual void dropThumbnail(const Uuid& clip) = 0;
        virtual void rebuildStrip() = 0;
        virtual void loadThumbnails() = 0;
        virtual void reloadGroupsPanel() = 0;
        virtual void showTool(const ToolRoute& route) = 0;
        virtual void showInspectorTab(int tab) = 0;
        virtual void scrollCardIntoView(int flow) = 0;
        virtual void focusFlowDocument() = 0;
        // Puts the keyboard focus in the flow label field with its whole text selected.
        virtual void focusFlowLabel() = 0;
        // The grading-tool selector's segment; negative when none is selected.
        virtual int toolSegment() const = 0;
        virtual double flowRowY() const = 0;
        virtual bool autoArrange() const = 0;
        virtual void setAutoArrange(bool on) = 0;
        // Puts the primaries panel in or out of log mode and syncs it.
        virtual void setLogMode(bool log) = 0;
        virtual void endHoverPreview() = 0;
        // Whether an installed LUT file loads, and its shown name in the LUT library.
        virtual bool lutLoads(const std::string& file) const = 0;
        virtual std::optional<std::string> lutName(const std::string& file) const = 0;
    };

    using Body = std::function<void(Grade&)>;
    using ProjectBody = std::function<void(Project&)>;
    using Clock = std::function<double()>;

    static constexpr double joinWindow = 0.4;
    static constexpr size_t undoCap = 200;
    static constexpr size_t historyCap = 80;
    static constexpr const char* historySuffix = " · adjusted";
    static constexpr const char* resetLine = "Flow grade reset";

    // The clock defaults to a monotonic one in seconds. The host outlives the editor.
    FlowEditor(Project& project, FlowEditState& state, Host& host, Clock clock = {});

    // --- The funnel ---
    void editGraph(const Body& body);
    void editTool(const std::string& tool, const Body& body);
    // editTool for the tool of the grading tab in front.
    void edit(const Body& body);
    // One string per flow; the cards are rebuilt when it changes.
    static std::vector<std::string> shape(const Grade& grade);

    // --- Undo ---
    void undo();
    void redo();
    UndoStep restore(const UndoStep& step);
    void editGroups(const ProjectBody& body);
    void groupsChanged();

    // --- Selection ---
    size_t currentClip() const;
    std::vector<Flow> flows() const;
    std::set<int> selectedFlows() const;
    Grade selectedSettings() const;
    bool validFlow(int index) const;
    struct Modifiers {
        bool command = false;
        bool shift = false;
    };
    // A click on the card of flow `tag`; no modifiers when there is no current event.
    void selectFlow(int tag, std::optional<Modifiers> modifiers);
    // The rubber band touches the cards of `hits`: the selection follows it live.
    void marquee(std::vector<int> hits);
    // The card menu's "Flow Label…" on the card of flow `tag`.
    void editNodeLabel(int tag);
    void showTool(const std::string& tool);

    // --- Creation ---
    void newFlow();
    void createFlow(int index);
    bool attach(const std::string& tool, int index);
    bool addLibraryItem(const std::string& item, int index);

    // --- Operations ---
    void toggleSelectedFlow();
    void toggleNode(int index);
    void toggleChosenFlows();
    void toggleAllFlows();
    void resetNode(int index);
    void renameFlow(const std::string& name);
    void deleteNode(int index);
    void deleteMenuNode(int tag);
    void deleteFlows(const std::set<int>& indices);
    // The inspector's delete button and the Delete key: every chosen flow.
    void deleteSelectedNode();
    bool autoArrangeFlows() const;
    void arrangeFlowsIfAuto(Grade& grade) const;
    void toggleAutoArrangeFlows();

private:
    void push(UndoStep step);
    bool inGroup() const;
    void setBypass(const std::set<int>& indices, bool on);
    static void appendResetLine(Flow& flow);

    Project& m_project;
    FlowEditState& m_state;
    Host& m_host;
    Clock m_clock;
};
