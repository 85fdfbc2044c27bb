#pragma once
// The editing core of the flow graph: the edit funnel every grade change passes, undo and redo, the
// flow selection, creating flows and putting tools on them, and the flow operations. It works on the
// controller's project and flow state and reaches the views only through its hooks, so it runs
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
    // What the editor asks of the rest of the application; every hook may be left unset.
    struct Hooks {
        std::function<void(bool rebuildCards)> refreshFlow;
        std::function<void()> syncControls;
        std::function<void()> requestRender;
        // Sets the dirty flag, which schedules the autosave.
        std::function<void()> markDirty;
        // Makes a clip the selected one; unset, the editor selects it itself and refreshes.
        std::function<void(const Uuid&)> select;
        std::function<void(const Uuid&)> dropThumbnail;
        std::function<void()> rebuildStrip;
        std::function<void()> loadThumbnails;
        std::function<void()> reloadGroupsPanel;
        std::function<void(const ToolRoute&)> showTool;
        std::function<void(int tab)> showInspectorTab;
        std::function<void(int flow)> scrollCardIntoView;
        std::function<void()> focusFlowDocument;
        // The grading-tool selector's segment; negative when none is selected.
        std::function<int()> toolSegment;
        std::function<double()> flowRowY;
        std::function<bool()> autoArrange;
        std::function<void(bool)> setAutoArrange;
        // Puts the primaries panel in or out of log mode and syncs it.
        std::function<void(bool)> setLogMode;
        std::function<void()> endHoverPreview;
        // Whether an installed LUT file loads, and its shown name in the LUT library.
        std::function<bool(const std::string&)> lutLoads;
        std::function<std::optional<std::string>(const std::string&)> lutName;
    };

    using Body = std::function<void(Grade&)>;
    using ProjectBody = std::function<void(Project&)>;
    using Clock = std::function<double()>;

    static constexpr double joinWindow = 0.4;
    static constexpr size_t undoCap = 200;
    static constexpr size_t historyCap = 80;
    static constexpr const char* historySuffix = " · adjusted";
    static constexpr const char* resetLine = "Flow grade reset";

    // The clock defaults to a monotonic one in seconds.
    FlowEditor(Project& project, FlowEditState& state, Hooks hooks, Clock clock = {});

    Hooks& hooks() { return m_hooks; }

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
    bool autoArrangeFlows() const;
    void arrangeFlowsIfAuto(Grade& grade) const;
    void toggleAutoArrangeFlows();

private:
    void push(UndoStep step);
    void refresh(bool rebuildCards);
    void syncControls();
    void requestRender();
    void markDirty();
    void selectClip(const Uuid& clip);
    void inspectorTab(int tab);
    void scrollTo(int flow);
    double rowY() const;
    bool inGroup() const;
    void setBypass(const std::set<int>& indices, bool on);
    static void appendResetLine(Flow& flow);

    Project& m_project;
    FlowEditState& m_state;
    Hooks m_hooks;
    Clock m_clock;
};
