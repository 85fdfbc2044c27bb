#pragma once
// The drag handle left of the side panels: it reports how far the pointer moved during a drag and
// when the drag ended; the owner resizes the panels.

#include <QWidget>
#include <functional>

class SidebarResizeHandle : public QWidget {
public:
    explicit SidebarResizeHandle(QWidget* parent = nullptr);

    // The horizontal distance since the previous event of the drag; positive to the right.
    std::function<void(double)> dragged;
    std::function<void()> finished;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The pointer's x in window coordinates at the previous event.
    double m_last = 0;
};
