#pragma once
// The shape editor over the player's picture: draws the selected shape of a shape mask with its
// handles and lets the user move, resize, rotate and feather it, move, add (click on the outline) and
// remove (Alt-click) curve and lasso points, and click another shape to select it. Every edit is
// reported through `changed` (finished at the release). Presses that belong to no shape, and every
// press while `passThrough` answers true, go on to the view beneath (the player's picture).
//
// Its frame is the rectangle the picture is shown in; the geometry works in picture points with y
// upwards, and pictureAt/widgetAt are the one place that maps between the two.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/controls/WindowOverlayEdits.hpp"
#include "core/model/WindowSettings.hpp"

class WindowOverlayView : public QWidget {
public:
    explicit WindowOverlayView(QWidget* parent = nullptr);

    const WindowSettings& settings() const { return m_settings; }
    void setSettings(const WindowSettings& settings);

    std::function<void(const WindowSettings&, bool finished)> changed;
    std::function<bool()> passThrough = [] { return false; };

    QSizeF pictureSize() const { return QSizeF(size()); }
    QPointF pictureAt(QPointF widget) const;
    QPointF widgetAt(QPointF picture) const;

    static QColor blue();
    static QColor pink();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool passesThrough(QPointF picture) const;
    QWidget* viewBeneath(QPointF widget);
    void forward(QMouseEvent* event, QWidget* target);
    void pressShape(QPointF p, Qt::KeyboardModifiers modifiers);
    void store(const PowerWindow& shape, bool finished);
    void updateCursor(QPointF picture, QPointF widget);

    WindowSettings m_settings;
    std::optional<window_overlay::Drag> m_drag;
    QPointer<QWidget> m_forwarded;
};
