/*
 * Turns wheel input into a magnification and passes it to the hosted document, which then resizes
 * itself and its columns. Scroll bar values are magnified pixels while the document counts in
 * unmagnified units, so a zoom divides by the old magnification and multiplies by the new one. The
 * view keeps the magnification itself and hands it to a document as soon as one is set.
 */
#include "app/flow/FlowCanvasView.hpp"

#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "app/flow/FlowDropDocument.hpp"

namespace {

// A mouse wheel's notch is 120 units of angle; a notch counts as one line.
constexpr double kUnitsPerLine = 120;
constexpr double kLineDivisor = 10;
constexpr double kPixelDivisor = 60;

} // namespace

FlowCanvasView::FlowCanvasView(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void FlowCanvasView::setDocument(FlowDropDocument* document)
{
    m_document = document;
    setWidget(document);
    // Must follow setWidget: the document sizes itself against its parent, which is the viewport
    // only from then on.
    if (document)
        document->setMagnification(m_magnification);
}

double FlowCanvasView::zoomFactor(double delta) { return 1 + std::clamp(delta, -0.5, 0.5); }

void FlowCanvasView::setMagnification(double magnification, std::optional<QPointF> centre)
{
    const double next = std::clamp(magnification, minMagnification, maxMagnification);
    const QPointF at = centre.value_or(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QPointF documentPoint = (scroll + at) / m_magnification;
    m_magnification = next;
    if (m_document)
        m_document->setMagnification(next);
    // With scroll 100, pointer at 200 and a zoom from 1 to 1.5, the document point is 300 and the
    // new scroll 300 * 1.5 - 200 = 250. The document is resized before this because a scroll bar
    // clamps its value to its current range.
    const QPointF target = documentPoint * next - at;
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(target.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(target.y())));
}

void FlowCanvasView::zoom(double factor, std::optional<QPointF> centre)
{
    setMagnification(factor * m_magnification, centre);
}

// Setting the minimum size to its own value makes the document measure itself against the new
// viewport.
void FlowCanvasView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The document is never smaller than the visible area.
    if (m_document)
        m_document->setMinimumDocumentSize(m_document->minimumDocumentSize());
}

void FlowCanvasView::wheelEvent(QWheelEvent* event)
{
    const bool precise = !event->pixelDelta().isNull();
    if (precise && !(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // One wheel notch gives 120 / 120 / 10 = 0.1, a zoom factor of 1.1.
    const double d =
        precise ? event->pixelDelta().y() / kPixelDivisor : event->angleDelta().y() / kUnitsPerLine / kLineDivisor;
    event->accept();
    if (d == 0)
        return;
    zoom(zoomFactor(d), event->position());
}

void FlowCanvasView::autoscroll(QWidget* widget, QPointF position)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* canvas = dynamic_cast<FlowCanvasView*>(up)) {
            if (QWidget* document = canvas->widget()) {
                const QPoint at = widget->mapTo(document, position.toPoint());
                canvas->ensureVisible(at.x(), at.y(), 0, 0);
            }
            return;
        }
}
