/*
 * Watches the column and the reference view and sets the line's geometry anew when either moves,
 * resizes or shows. The column owns both this object and the line.
 */
#include "app/shell/AttachedLine.hpp"

#include <QEvent>

AttachedLine::AttachedLine(QFrame* line, QWidget* column, QWidget* reference, Edge edge, int offset)
    : QObject(column), m_line(line), m_column(column), m_reference(reference), m_edge(edge), m_offset(offset)
{
    line->setParent(column);
    column->installEventFilter(this);
    reference->installEventFilter(this);
    place();
}

// Uses top plus height because QRect::bottom() is one less. With top 100, height 40 and offset 2,
// the line lies at 102 or 142.
int AttachedLine::lineTop(const QRect& reference, Edge edge, int offset)
{
    return (edge == Edge::top ? reference.top() : reference.top() + reference.height()) + offset;
}

bool AttachedLine::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show: place(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void AttachedLine::place()
{
    if (!m_line || !m_column || !m_reference)
        return;
    const QRect reference(m_reference->mapTo(m_column, QPoint(0, 0)), m_reference->size());
    m_line->setGeometry(0, lineTop(reference, m_edge, m_offset), m_column->width(), 1);
    m_line->raise();
}
