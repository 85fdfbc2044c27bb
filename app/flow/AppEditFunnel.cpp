// The controller's edit funnel and undo: the editing core made over the project and the flow state,
// with the controller as its host.

#include <QApplication>

#include "app/flow/FlowCard.hpp"
#include "app/flow/FlowColumn.hpp"
#include "app/library/LutLibrary.hpp"
#include "app/shell/App.hpp"
#include "core/model/CubeLUT.hpp"

namespace {

// The editor's needs met by the controller.
class AppFlowEditorHost : public FlowEditor::Host {
public:
    // The host keeps only a reference to the controller. flowEditor() stores the host as a member
    // of that same controller, so the reference lasts as long as the host does.
    explicit AppFlowEditorHost(AppDelegate& app) : m_app(app) { }

    void refreshFlow(bool rebuildCards) override { m_app.refreshFlow(rebuildCards); }
    void syncControls() override { m_app.syncControls(); }
    void requestRender() override { m_app.requestRender(); }
    void markDirty() override { m_app.setDirty(true); }
    void select(const Uuid& clip) override { m_app.select(clip); }
    void dropThumbnail(const Uuid& clip) override { m_app.thumbnails.erase(clip); }
    void rebuildStrip() override { m_app.rebuildStrip(); }
    void loadThumbnails() override { m_app.loadThumbnails(); }
    void reloadGroupsPanel() override { m_app.reloadGroupsPanel(); }
    // Goes to the tool a route names in three steps: the grading page, the tool's label, then the
    // sync the route asks for. A route without a usable page still sets the label and runs its
    // sync.
    void showTool(const ToolRoute& route) override
    {
        // A segment equal to or above the tab count is passed over and the current page stays:
        // with 5 tabs, segment 4 opens the last page and 5 opens none.
        if (m_app.gradingTabs && route.segment && *route.segment < m_app.gradingTabs->count())
            m_app.showGradingPage(*route.segment);
        m_app.activeGradingTool->setText(QString::fromStdString(route.label));
        switch (route.then) {
        case ToolRoute::Then::syncHueCurve: m_app.syncHueCurve(); break;
        case ToolRoute::Then::syncQualifier: m_app.syncQualifier(); break;
        case ToolRoute::Then::syncQualifierAndOverlay:
            m_app.syncQualifier();
            m_app.syncWindowOverlay();
            break;
        default: break;
        }
    }
    void showInspectorTab(int tab) override { m_app.showInspectorTab(tab); }
    void scrollCardIntoView(int flow) override
    {
        // flowDocument is a QPointer, null until makeFlowArea() has run and again once the widget
        // is destroyed.
        if (!m_app.flowDocument)
            return;
        // Columns are matched by the flow index they carry, not by their position in the list. An
        // index without a column scrolls nothing.
        for (FlowColumn* column : m_app.flowDocument->columns())
            if (column->index() == flow) {
                column->card()->scrollToVisibleCard();
                return;
            }
    }
    void focusFlowDocument() override
    {
        if (m_app.flowDocument)
            m_app.flowDocument->setFocus(Qt::MouseFocusReason);
    }
    void focusFlowLabel() override
    {
        m_app.flowLabel->setFocus(Qt::OtherFocusReason);
        m_app.flowLabel->selectAll();
    }
    // Answers -1 before the tabs exist, the same value refreshFlow() uses for no segment.
    int toolSegment() const override { return m_app.gradingTabs ? m_app.gradingTabs->currentIndex() : -1; }
    double flowRowY() const override { return m_app.flowRowY(); }
    bool autoArrange() const override { return m_app.autoArrangeFlows(); }
    void setAutoArrange(bool on) override { m_app.setAutoArrangeFlows(on); }
    void setLogMode(bool log) override { m_app.primariesPanel->setLogMode(log); }
    // Drops the previewed grade only; the picture keeps its last state until a render is requested
    // separately.
    void endHoverPreview() override { m_app.hoverGrade.reset(); }
    bool lutLoads(const std::string& file) const override { return CubeLUT::named(file) != nullptr; }
    std::optional<std::string> lutName(const std::string& file) const override
    {
        return lut_library::nameOf(AppDelegate::lutLibrary(), file);
    }

private:
    AppDelegate& m_app;
};

} // namespace

// Makes the editor on first use and returns the same one afterwards, so every forwarder below
// works on one editor and one undo state.
FlowEditor& AppDelegate::flowEditor()
{
    if (m_flowEditor)
        return *m_flowEditor;
    // The host comes first because the editor is built on it. It is also declared before the
    // editor in FlowSelection, so it is destroyed after it.
    m_flowHost = std::make_unique<AppFlowEditorHost>(*this);
    // The cast picks the FlowEditState base of this very controller, so no second selection has to
    // be kept in step with the panel's.
    m_flowEditor = std::make_unique<FlowEditor>(project, static_cast<FlowEditState&>(*this), *m_flowHost);
    return *m_flowEditor;
}

void AppDelegate::editGraph(const GradeBody& body) { flowEditor().editGraph(body); }

void AppDelegate::editTool(const std::string& tool, const GradeBody& body) { flowEditor().editTool(tool, body); }

void AppDelegate::edit(const GradeBody& body) { flowEditor().edit(body); }

void AppDelegate::undo() { flowEditor().undo(); }

void AppDelegate::redo() { flowEditor().redo(); }

void AppDelegate::editGroups(const std::function<void(Project&)>& body) { flowEditor().editGroups(body); }
