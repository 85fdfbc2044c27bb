// The application-wide event monitors: Space plays or pans the flow canvas, Delete deletes the
// selected flows, a click elsewhere takes the focus from the flow panel.

#include <QApplication>
#include <QMainWindow>

#include "app/shell/App.hpp"
#include "app/shell/LaunchEventMonitor.hpp"

namespace {

// The monitor's needs met by the controller, while it lives.
class AppEventMonitorHost : public LaunchEventMonitor::Host {
public:
    explicit AppEventMonitorHost(AppDelegate& app) : m_app(&app) { }

    QWidget* mainWindow() override { return m_app ? m_app->window.get() : nullptr; }
    QWidget* videoWindow() override { return m_app ? m_app->videoWindow.get() : nullptr; }
    QWidget* canvas() override { return m_app ? m_app->flowCanvas.get() : nullptr; }
    QWidget* flowDocument() override { return m_app ? m_app->flowDocument.data() : nullptr; }
    bool pointerOverCanvas() override { return m_app && m_app->pointerOverFlowCanvas(); }
    void togglePlayback() override
    {
        if (m_app)
            m_app->togglePlay();
    }
    void pan(QPointF delta) override
    {
        if (m_app)
            m_app->panFlowCanvas(delta);
    }
    void deleteSelectedFlows() override
    {
        if (m_app)
            m_app->flowEditor().deleteSelectedNode();
    }

private:
    QPointer<AppDelegate> m_app;
};

} // namespace

void AppDelegate::installEventMonitors()
{
    eventMonitorHost = std::make_unique<AppEventMonitorHost>(*this);
    eventMonitor = std::make_unique<LaunchEventMonitor>(panningFlow, panAnchor, *eventMonitorHost, nullptr);
    qApp->installEventFilter(eventMonitor.get());
}
