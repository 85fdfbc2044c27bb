#pragma once
// Watches a view for plain left clicks (press and release without a drag) and hands their place to
// `clicked`. The view still receives every event.

#include <QObject>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

class ClickRelay : public QObject {
public:
    // Moves of this many points or more between press and release make a drag, not a click.
    static constexpr double kDragDistance = 4;

    explicit ClickRelay(QWidget* view);

    std::function<void(QPointF location)> clicked;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QPointF> m_pressed;
};
