// The application-wide event monitors: Space plays or pans the flow canvas, Delete deletes the
// selected flows, a click elsewhere takes the focus from the flow panel.

#include <QApplication>
#include <QMainWindow>

#include "app/shell/App.hpp"
#include "app/shell/LaunchEventMonitor.hpp"

void AppDelegate::installEventMonitors()
{
    QPointer<AppDelegate> weak(this);
    LaunchEventMonitor::Hooks hooks;
    hooks.mainWindow = [weak]() -> QWidget* { return weak ? weak->window.get() : nullptr; };
    hooks.videoWindow = [weak]() -> QWidget* { return weak ? weak->videoWindow.get() : nullptr; };
    hooks.canvas = [weak]() -> QWidget* { return weak ? weak->flowCanvas.get() : nullptr; };
    hooks.flowDocument = [weak]() -> QWidget* { return weak ? weak->flowDocument.data() : nullptr; };
    hooks.pointerOverCanvas = [weak] { return weak && weak->pointerOverFlowCanvas(); };
    hooks.pan = [weak](QPointF delta) {
        if (weak)
            weak->panFlowCanvas(delta);
    };
    hooks.deleteSelectedFlows = [weak] {
        if (weak)
            weak->flowEditor().deleteFlows(weak->selectedFlows());
    };
    hooks.togglePlayback = [weak] {
        if (weak)
            weak->togglePlay();
    };
    eventMonitor = std::make_unique<LaunchEventMonitor>(panningFlow, panAnchor, std::move(hooks), nullptr);
    qApp->installEventFilter(eventMonitor.get());
}
