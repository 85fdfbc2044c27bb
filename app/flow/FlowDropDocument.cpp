/*
 * Keeps the canvas in unmagnified coordinates and applies the magnification at the edges: columns
 * are laid out with it, painting is scaled by it and mouse points are divided by it. Columns are
 * child widgets, found again among the children whenever they are needed, while links and the
 * rubber band are painted beneath them. A press on the background ends as a click or as a marquee,
 * depending on how far it moved. Drops go to the callbacks, whose answer decides whether the event
 * is accepted.
 */
#include "app/flow/FlowDropDocument.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/flow/FlowCanvasView.hpp"
#include "app/flow/FlowColumn.hpp"
#include "app/flow/FlowMime.hpp"
#include "platform/ui/Colors.hpp"

namespace {

constexpr double kArrowLength = 7;
constexpr double kArrowHalfWidth = 4;

QPainterPath curve(const FlowLink& link)
{
    QPainterPath path(link.from);
    path.cubicTo(link.control1(), link.control2(), link.to);
    return path;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

FlowDropDocument::FlowDropDocument(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
}

void FlowDropDocument::setLinks(std::vector<FlowLink> links)
{
    m_links = std::move(links);
    update();
}

void FlowDropDocument::setHotLink(std::optional<int> link)
{
    if (link == m_hotLink)
        return;
    m_hotLink = link;
    update();
}

// The value is stored first because both placing the columns and fitting the size read it.
void FlowDropDocument::setMagnification(double magnification)
{
    m_magnification = magnification;
    for (FlowColumn* column : columns())
        placeColumn(column);
    fitSize();
    update();
}

void FlowDropDocument::setMinimumDocumentSize(QSizeF size)
{
    m_minimumSize = size;
    fitSize();
}

void FlowDropDocument::fitSize()
{
    QSize visible;
    if (QWidget* viewport = parentWidget())
        visible = viewport->size();
    const QSize wanted(static_cast<int>(std::ceil(m_minimumSize.width() * m_magnification)),
                       static_cast<int>(std::ceil(m_minimumSize.height() * m_magnification)));
    // Takes the larger value per dimension: a minimum of 500 x 300 at 1.5 wants 750 x 450, which
    // in a viewport of 900 x 400 gives 900 x 450. Without a parent the visible size is invalid and
    // the wanted one stands.
    const QSize size = wanted.expandedTo(visible);
    if (size != this->size())
        resize(size);
}

std::vector<FlowColumn*> FlowDropDocument::columns() const
{
    std::vector<FlowColumn*> found;
    for (QObject* child : children())
        if (auto* column = dynamic_cast<FlowColumn*>(child))
            found.push_back(column);
    // Children come in the order they were added or stacked, which need not be the flow order.
    std::stable_sort(found.begin(), found.end(),
                     [](const FlowColumn* a, const FlowColumn* b) { return a->index() < b->index(); });
    return found;
}

void FlowDropDocument::addColumn(FlowColumn* column)
{
    column->setParent(this);
    placeColumn(column);
    // Changing a widget's parent hides it, so it has to be shown again.
    column->show();
}

void FlowDropDocument::removeColumns()
{
    // A rebuild often runs inside an event handler of one of these cards (a drop, a double-click,
    // the end of a drag), so they leave the document now and are deleted once that has returned.
    for (FlowColumn* column : columns()) {
        column->hide();
        // Detaching at once keeps old columns out of columns() while new ones are added. The loop
        // runs over a returned copy, so the shrinking child list does not disturb it.
        column->setParent(nullptr);
        column->deleteLater();
    }
}

void FlowDropDocument::placeColumn(FlowColumn* column) { column->layOut(m_magnification); }

void FlowDropDocument::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(m_magnification, m_magnification);
    const QColor accent = platform::ui::accentColor();
    for (size_t i = 0; i < m_links.size(); ++i) {
        // An index beyond the links, or a negative one, which converts to a huge size_t,
        // highlights nothing.
        const bool hot = m_hotLink && static_cast<size_t>(*m_hotLink) == i;
        const QColor color = hot ? accent : platform::ui::calibratedWhite(0.55);
        p.setPen(QPen(color, hot ? 2.5 : 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve(m_links[i]));
        const QPointF b = m_links[i].to;
        // The head's tip lies on the link's end and it always points right: for an end at (100,
        // 50) the other corners are (93, 46) and (93, 54).
        QPainterPath head(b);
        head.lineTo(b.x() - kArrowLength, b.y() - kArrowHalfWidth);
        head.lineTo(b.x() - kArrowLength, b.y() + kArrowHalfWidth);
        head.closeSubpath();
        p.fillPath(head, color);
    }
    if (m_band) {
        p.fillRect(*m_band, withAlpha(accent, 0.12));
        p.setPen(QPen(withAlpha(accent, 0.7), 1));
        p.drawRect(m_band->adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (m_highlighted) {
        // The highlight frames the part of the document in view, not all of it. The visible region
        // is in widget pixels, so it is divided by the magnification to suit the scaled painter.
        const QRectF visible = QRectF(visibleRegion().boundingRect()).adjusted(0, 0, 0, 0);
        const QRectF area(visible.topLeft() / m_magnification, visible.size() / m_magnification);
        p.setPen(QPen(accent, 2));
        p.drawRoundedRect(area.adjusted(2, 2, -2, -2), 5, 5);
    }
}

void FlowDropDocument::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_press = toDocument(event->position());
    m_marqueeStarted = false;
}

void FlowDropDocument::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_press)
        return;
    const QPointF at = toDocument(event->position());
    const QPointF d = at - *m_press;
    // Exactly 3 units already start a marquee. Afterwards the band follows the pointer even when
    // it comes back closer than that.
    if (!m_marqueeStarted && std::hypot(d.x(), d.y()) < marqueeThreshold)
        return;
    m_marqueeStarted = true;
    // Minimum and absolute value keep the rectangle upright for every drag direction: from (100,
    // 80) to (60, 120) gives the corner (60, 80) and the size 40 x 40.
    m_band = QRectF(QPointF(std::min(at.x(), m_press->x()), std::min(at.y(), m_press->y())),
                    QSizeF(std::abs(d.x()), std::abs(d.y())));
    update();
    if (marquee)
        marquee(m_band);
    FlowCanvasView::autoscroll(this, event->position());
}

void FlowDropDocument::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_press)
        return;
    // Press and band are cleared before the callbacks, so these find the document at rest. A
    // marquee ends with an empty band; a press that never became one counts as a background click.
    m_press.reset();
    m_band.reset();
    update();
    if (m_marqueeStarted) {
        m_marqueeStarted = false;
        if (marquee)
            marquee(std::nullopt);
    } else if (backgroundClick) {
        backgroundClick();
    }
}

void FlowDropDocument::setHighlighted(bool on)
{
    m_highlighted = on;
    update();
}

void FlowDropDocument::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (flow_mime::text(data, flow_mime::stillType) || flow_mime::text(data, flow_mime::toolType)) {
        setHighlighted(true);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void FlowDropDocument::dragLeaveEvent(QDragLeaveEvent*) { setHighlighted(false); }

void FlowDropDocument::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the highlight has to be taken off here.
    setHighlighted(false);
    bool taken = false;
    // Data carrying both types is treated as a tool only, even if the tool is then refused. Still
    // text that does not parse as a Uuid is refused.
    if (const auto tool = flow_mime::text(event->mimeData(), flow_mime::toolType)) {
        taken = receiveTool && receiveTool(*tool);
    } else if (const auto still = flow_mime::text(event->mimeData(), flow_mime::stillType)) {
        const std::optional<Uuid> id = Uuid::parse(still->toStdString());
        taken = id && receiveStill && receiveStill(*id);
    }
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FlowDropDocument::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}
