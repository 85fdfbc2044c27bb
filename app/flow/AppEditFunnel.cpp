// The controller's edit funnel and undo: the editing core made over the project and the flow state,
// with its hooks reaching the panels.

#include <QApplication>

#include "app/flow/FlowCard.hpp"
#include "app/flow/FlowColumn.hpp"
#include "app/shell/App.hpp"

FlowEditor& AppDelegate::flowEditor()
{
    if (m_flowEditor)
        return *m_flowEditor;
    FlowEditor::Hooks h;
    h.refreshFlow = [this](bool rebuild) { refreshFlow(rebuild); };
    h.syncControls = [this] { syncControls(); };
    h.markDirty = [this] { setDirty(true); };
    h.requestRender = [this] { requestRender(); };
    h.dropThumbnail = [this](const Uuid& clip) { thumbnails.erase(clip); };
    h.showInspectorTab = [this](int tab) { showInspectorTab(tab); };
    h.showTool = [this](const ToolRoute& route) {
        if (gradingTabs && route.segment && *route.segment < gradingTabs->count())
            showGradingPage(*route.segment);
        activeGradingTool->setText(QString::fromStdString(route.label));
        switch (route.then) {
        case ToolRoute::Then::syncHueCurve: syncHueCurve(); break;
        case ToolRoute::Then::syncQualifier: syncQualifier(); break;
        case ToolRoute::Then::syncQualifierAndOverlay:
            syncQualifier();
            syncWindowOverlay();
            break;
        default: break;
        }
    };
    h.scrollCardIntoView = [this](int flow) {
        if (!flowDocument)
            return;
        for (FlowColumn* column : flowDocument->columns())
            if (column->index() == flow) {
                column->card()->scrollToVisibleCard();
                return;
            }
    };
    h.focusFlowDocument = [this] {
        if (flowDocument)
            flowDocument->setFocus(Qt::MouseFocusReason);
    };
    h.toolSegment = [this] { return gradingTabs ? gradingTabs->currentIndex() : -1; };
    h.flowRowY = [this] { return flowRowY(); };
    h.autoArrange = [this] { return autoArrangeFlows(); };
    h.setAutoArrange = [this](bool on) { setAutoArrangeFlows(on); };
    h.select = [this](const Uuid& clip) { select(clip); };
    h.rebuildStrip = [this] { rebuildStrip(); };
    h.loadThumbnails = [this] { loadThumbnails(); };
    h.endHoverPreview = [this] { hoverGrade.reset(); };
    h.setLogMode = [this](bool log) { primariesPanel->setLogMode(log); };
    h.reloadGroupsPanel = [this] { reloadGroupsPanel(); };
    m_flowEditor = std::make_unique<FlowEditor>(project, static_cast<FlowEditState&>(*this), std::move(h));
    return *m_flowEditor;
}

void AppDelegate::editGraph(const GradeBody& body) { flowEditor().editGraph(body); }

void AppDelegate::editTool(const std::string& tool, const GradeBody& body) { flowEditor().editTool(tool, body); }

void AppDelegate::edit(const GradeBody& body) { flowEditor().edit(body); }

void AppDelegate::undo() { flowEditor().undo(); }

void AppDelegate::redo() { flowEditor().redo(); }

void AppDelegate::editGroups(const std::function<void(Project&)>& body) { flowEditor().editGroups(body); }
