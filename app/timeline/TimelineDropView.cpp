/*
 * Takes a drag when FinalCutTimelineDrop accepts its MIME data, reads it on release and passes the
 * result to receiveTimeline from a zero-length timer. The highlight flag is both what is painted
 * and the answer given to an entering drag; leaving and dropping clear it.
 */
#include "app/timeline/TimelineDropView.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>
#include <QTimer>

TimelineDropView::TimelineDropView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

void TimelineDropView::dragEnterEvent(QDragEnterEvent* event)
{
    setHighlighted(event->mimeData() && FinalCutTimelineDrop::accepts(*event->mimeData()));
    if (m_highlighted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TimelineDropView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setHighlighted(false);
    event->accept();
}

void TimelineDropView::dropEvent(QDropEvent* event)
{
    setHighlighted(false);
    const auto drop = event->mimeData() ? FinalCutTimelineDrop::read(*event->mimeData()) : std::nullopt;
    if (!drop || !receiveTimeline) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The drop is copied because the event's data does not outlive this handler. With `this` as
    // context, the call is cancelled if the view is destroyed first.
    QTimer::singleShot(0, this, [this, drop = *drop] {
        if (receiveTimeline)
            receiveTimeline(drop);
    });
}

void TimelineDropView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_highlighted)
        return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight), kBorderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the inset of half its width, 1 pixel, keeps the border
    // inside the widget.
    painter.drawRect(
        QRectF(rect()).adjusted(kBorderWidth / 2.0, kBorderWidth / 2.0, -kBorderWidth / 2.0, -kBorderWidth / 2.0));
}

void TimelineDropView::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}
