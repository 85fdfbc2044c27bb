#pragma once
// One flow's card: a button drawn as a dark tile with its title, an on/off glyph, a star when the
// flow holds tools and the group's band. A click selects, a double-click turns the flow on or off,
// a drag beyond 4 points reports its offset, and a library tool dropped on it is handed on.

#include <QColor>
#include <QPointF>
#include <QPushButton>
#include <functional>
#include <optional>

#include "core/model/Flow.hpp"

class FlowCard : public QPushButton {
public:
    // A press becomes a drag once it moved further than this.
    static constexpr double dragThreshold = 4;

    std::function<void()> doubleClick;
    // The offset from the press point in document coordinates; finished once, at release.
    std::function<void(QPointF offset, bool finished)> dragged;
    std::function<bool(const QString&)> receive;
    bool hasTools = false;
    bool inactive = false;
    std::optional<QColor> groupColor;
    std::optional<GroupPart> groupPart;

    FlowCard(const QString& title, int tag, QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    // Accent border and tint for a chosen card.
    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }
    void setMagnification(double magnification);
    void scrollToVisibleCard();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The point in the coordinates of the document above the card's column; none without one.
    std::optional<QPointF> documentPoint(QPointF cardPoint) const;

    int m_tag;
    bool m_chosen = false;
    double m_magnification = 1.0;
    std::optional<QPointF> m_press;
    bool m_dragging = false;
};
