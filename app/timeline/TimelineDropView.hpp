#pragma once
// The drop target that fills the main window and the welcome window: it takes a Final Cut project
// dragged onto it and hands the drop on once the drag has ended.

#include <QWidget>
#include <functional>

#include "app/timeline/FinalCutTimelineDrop.hpp"

class TimelineDropView : public QWidget {
public:
    explicit TimelineDropView(QWidget* parent = nullptr);

    // What a successful drop is handed to, on the event loop after the drop.
    std::function<void(FinalCutTimelineDrop)> receiveTimeline;

    // A drag that can be dropped hovers over the view; a 2-pixel accent border shows it.
    bool highlighted() const { return m_highlighted; }

    static constexpr int kBorderWidth = 2;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHighlighted(bool highlighted);

    bool m_highlighted = false;
};
