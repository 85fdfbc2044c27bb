#pragma once
// A one-point line across a column that keeps its place at an edge of one of the column's views,
// however the column is laid out.

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QWidget>

class AttachedLine : public QObject {
public:
    enum class Edge { top, bottom };

    // The line becomes a child of the column; it lies `offset` below the reference's edge.
    AttachedLine(QFrame* line, QWidget* column, QWidget* reference, Edge edge, int offset);

    // The line's top in the column's coordinates.
    static int lineTop(const QRect& reference, Edge edge, int offset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QFrame> m_line;
    QPointer<QWidget> m_column;
    QPointer<QWidget> m_reference;
    Edge m_edge;
    int m_offset;
};
