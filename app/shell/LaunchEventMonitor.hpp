#pragma once
// The application-wide meanings of keys and clicks, seen before any window gets them: Space plays
// and stops, or, with the pointer over the flow canvas, pans it while the mouse drags; Delete and
// Forward Delete delete the selected flows while the flow panel has the focus; a click outside the
// canvas takes the focus from the flow panel.
//
// The pan state is the controller's; the monitor changes it and keeps the cursor stack in step:
// Idle (no cursor), Armed (open hand), Dragging (open hand, closed hand on top).

#include <QObject>
#include <QPointF>
#include <QWidget>
#include <optional>

class QKeyEvent;
class QMouseEvent;

class LaunchEventMonitor : public QObject {
public:
    // What the monitor asks of the controller, which implements every member, as do the tests'
    // recording fakes.
    class Host {
    public:
        virtual ~Host() = default;
        virtual QWidget* mainWindow() = 0;
        virtual QWidget* videoWindow() = 0;
        // The flow canvas and the document inside it that holds the focus while it is in use.
        virtual QWidget* canvas() = 0;
        virtual QWidget* flowDocument() = 0;
        virtual bool pointerOverCanvas() = 0;
        // Plays or stops.
        virtual void togglePlayback() = 0;
        virtual void pan(QPointF delta) = 0;
        virtual void deleteSelectedFlows() = 0;
    };

    // The host outlives the monitor.
    LaunchEventMonitor(bool& panningFlow, std::optional<QPointF>& panAnchor, Host& host, QObject* parent);

    // Ends a pan, popping every cursor it pushed; nothing while no pan runs.
    void endPan();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool spaceDown(QWidget* receiver, const QKeyEvent& key);
    bool spaceUp(const QKeyEvent& key);
    bool panDrag(QWidget* receiver, QEvent& event);
    bool deleteKey(QWidget* receiver, const QKeyEvent& key);
    void clickOutsideCanvas(QWidget* receiver, const QMouseEvent& click);
    bool flowPanelFocused(QWidget* window) const;

    bool& m_panningFlow;
    std::optional<QPointF>& m_panAnchor;
    Host& m_host;
};
