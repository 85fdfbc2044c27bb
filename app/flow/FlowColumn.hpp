#pragma once
// One column of the flow canvas: a flow's card with its name below, at an unmagnified origin.

#include <QLabel>
#include <QPointF>
#include <QWidget>

class FlowCard;

class FlowColumn : public QWidget {
public:
    static constexpr double cardWidth = 84;
    static constexpr double cardHeight = 46;
    static constexpr double spacing = 6;
    static constexpr double captionHeight = 16;
    static constexpr double captionPoints = 11;

    FlowColumn(FlowCard* card, const QString& caption, int index, QWidget* parent = nullptr);

    FlowCard* card() const { return m_card; }
    QLabel* caption() const { return m_caption; }
    int index() const { return m_index; }
    QPointF origin() const { return m_origin; }
    void setOrigin(QPointF origin) { m_origin = origin; }
    // The column's unmagnified frame, and its card's.
    QRectF frame() const;
    QRectF cardFrame() const;
    // Lays the card and caption out at the magnification.
    void layOut(double magnification);

private:
    FlowCard* m_card;
    QLabel* m_caption;
    int m_index;
    QPointF m_origin;
};
