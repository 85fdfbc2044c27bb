/*
 * Paints a flow's tile and sorts mouse input into click, drag and double-click without
 * QPushButton's own left-button handling. A left press stores its point in document coordinates; a
 * move beyond the threshold turns it into a drag, and the release either finishes that drag or
 * emits the click. The stored point marks a press in progress, so moves and releases without it do
 * nothing. Outcomes leave through the public callbacks and the button's clicked signal.
 */
#include "app/flow/FlowCard.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <cmath>

#include "app/flow/FlowCanvasView.hpp"
#include "app/flow/FlowDropDocument.hpp"
#include "app/flow/FlowMime.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

namespace {

// These measures are unmagnified; the painter's scale enlarges them.
constexpr double kCornerRadius = 6;
constexpr double kBandHeight = 4;
constexpr double kTextTop = 3;
constexpr double kTextLeft = 6;
constexpr double kGlyphInset = 19;
constexpr double kTitlePoints = 16;
constexpr double kMarkPoints = 8;
constexpr double kStarPoints = 24;

QFont weighted(double points, QFont::Weight weight)
{
    QFont font = platform::ui::systemFont(points);
    font.setWeight(weight);
    return font;
}

// QPainter places text by its baseline, so the font's ascent is added to make the given point the
// top left corner.
void drawText(QPainter& p, QPointF topLeft, const QString& text, const QFont& font, const QColor& color)
{
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF metrics(font);
    p.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

} // namespace

FlowCard::FlowCard(const QString& title, int tag, QWidget* parent) : QPushButton(title, parent), m_tag(tag)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
}

void FlowCard::setChosen(bool chosen)
{
    m_chosen = chosen;
    update();
}

// Affects painting only; the widget's size is set separately by FlowColumn::layOut.
void FlowCard::setMagnification(double magnification)
{
    m_magnification = magnification;
    update();
}

void FlowCard::scrollToVisibleCard()
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            scroll->ensureWidgetVisible(this, 0, 0);
            return;
        }
}

void FlowCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(m_magnification, m_magnification);
    // Dividing by the magnification returns to card units: a widget of 168 x 92 at 2 is painted as
    // 84 x 46.
    const QSizeF size = QSizeF(width(), height()) / m_magnification;
    const QRectF bounds(QPointF(0, 0), size);
    QPainterPath tile;
    tile.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    p.save();
    // The clip cuts the square-cornered fills, the group band included, to the tile's rounded
    // corners.
    p.setClipPath(tile);
    p.fillRect(bounds, platform::ui::calibratedWhite(inactive ? 0.1 : 0.15));
    if (groupColor) {
        QColor band = *groupColor;
        band.setAlphaF(inactive ? 0.4 : 1.0);
        p.fillRect(QRectF(0, size.height() - kBandHeight, size.width(), kBandHeight), band);
        QColor mark = *groupColor;
        mark.setAlphaF(0.9);
        // Any part other than post, an unset one included, is marked PRE.
        drawText(p, {kTextLeft, size.height() - 16}, groupPart == GroupPart::post ? "POST" : "PRE",
                 weighted(kMarkPoints, QFont::DemiBold), mark);
    }
    const QColor color = inactive ? platform::ui::calibratedWhite(1, 0.25) : platform::ui::labelColor();
    const QFont title = weighted(kTitlePoints, QFont::Light);
    drawText(p, {kTextLeft, kTextTop}, text(), title, color);
    drawText(p, {size.width() - kGlyphInset, kTextTop}, inactive ? "◇" : "◆", title, color);
    if (hasTools) {
        const QFont starFont = weighted(kStarPoints, QFont::Normal);
        const QString star = inactive ? "☆" : "★";
        const QFontMetricsF metrics(starFont);
        const QSizeF starSize(metrics.horizontalAdvance(star), metrics.height());
        const QPointF origin = bounds.center() - QPointF(starSize.width() / 2, starSize.height() / 2);
        drawText(p, origin, star, starFont, color);
    }
    // Drops the clip but keeps the scale, which was applied before the save, so the border is
    // drawn unclipped in card units.
    p.restore();
    const QPen border(m_chosen ? platform::ui::accentColor() : QColor(Qt::darkGray), m_chosen ? 2 : 0.5);
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so moving the path inwards by half the pen width, 1 for the
    // chosen card's 2, keeps the whole border inside the widget.
    const double inset = border.widthF() / 2;
    p.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);
}

// Expects the nesting card, column, document. Document coordinates stay valid for a drag while the
// canvas scrolls or the card itself moves, which widget coordinates would not.
std::optional<QPointF> FlowCard::documentPoint(QPointF cardPoint) const
{
    const QWidget* column = parentWidget();
    auto* document = column ? dynamic_cast<FlowDropDocument*>(column->parentWidget()) : nullptr;
    if (!document)
        return std::nullopt;
    return document->toDocument(mapTo(document, cardPoint));
}

void FlowCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    // Stays empty when the card is not inside a document, and then the press leads to neither drag
    // nor click.
    m_press = documentPoint(event->position());
    m_dragging = false;
    event->accept();
}

void FlowCard::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_press)
        return;
    const std::optional<QPointF> at = documentPoint(event->position());
    if (!at)
        return;
    const QPointF offset = *at - *m_press;
    // The distance is in document units, so at magnification 2 the pointer must travel more than 8
    // pixels. Once set, the flag holds until release, even if the pointer returns to the press
    // point.
    if (!m_dragging && std::hypot(offset.x(), offset.y()) > dragThreshold)
        m_dragging = true;
    if (!m_dragging)
        return;
    if (dragged)
        dragged(offset, false);
    FlowCanvasView::autoscroll(this, event->position());
}

void FlowCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_press)
        return;
    const QPointF press = *m_press;
    // The press is cleared before any callback runs, since a callback may rebuild the cards and
    // take this one out of the document.
    m_press.reset();
    const std::optional<QPointF> at = documentPoint(event->position());
    if (m_dragging) {
        m_dragging = false;
        // If the document can no longer be found, the drag finishes with a zero offset.
        if (dragged)
            dragged(at.value_or(press) - press, true);
        return;
    }
    click();
}

void FlowCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // Qt sends press, release, double-click, release. The first release has already clicked; with
    // no press stored, the last one does nothing.
    m_press.reset();
    if (doubleClick)
        doubleClick();
}

void FlowCard::dragEnterEvent(QDragEnterEvent* event)
{
    // Anything but a library tool (a still) is left to the document around the card.
    if (!flow_mime::text(event->mimeData(), flow_mime::toolType)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FlowCard::dropEvent(QDropEvent* event)
{
    const std::optional<QString> payload = flow_mime::text(event->mimeData(), flow_mime::toolType);
    // The receiver decides: a missing payload, an unset callback or a refusal leaves the drop
    // ignored.
    const bool taken = payload && receive && receive(*payload);
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
