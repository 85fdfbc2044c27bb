/*
 * Draws a row of equally wide segments and handles selecting one. The static functions compute the
 * geometry from a width and a count, and painting, clicks and tooltips all go through
 * segmentWidth, so what is hit is what is drawn. Set the segment count before the tooltips,
 * because texts for segments that do not exist yet are dropped.
 */
#include "app/controls/ToolSelector.hpp"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "platform/ui/Colors.hpp"

namespace {

using platform::ui::calibratedWhite;

constexpr double kPillInset = 0.5;
constexpr double kSeparatorInset = 6;

} // namespace

QColor ToolSelector::iconOn() { return calibratedWhite(0.88); }
QColor ToolSelector::iconOff() { return calibratedWhite(0.36); }

ToolSelector::ToolSelector(QWidget* parent) : QWidget(parent) { }

void ToolSelector::setSegmentCount(int count)
{
    m_count = std::max(count, 0);
    // Keeps one text per segment, which lets event() index the list with any segment found under
    // the pointer. Lowering the count discards the texts at the end.
    m_toolTips.resize(static_cast<size_t>(m_count));
    update();
}

void ToolSelector::setSymbols(std::vector<QImage> symbols)
{
    m_symbols = std::move(symbols);
    update();
}

// The index is not checked: one outside the segments, such as the initial -1, leaves every symbol
// in the unselected tint.
void ToolSelector::setSelectedSegment(int index)
{
    m_selected = index;
    update();
}

void ToolSelector::setSegmentToolTip(int segment, const QString& text)
{
    if (segment >= 0 && segment < m_count)
        m_toolTips[static_cast<size_t>(segment)] = text;
}

void ToolSelector::tint() { update(); }

double ToolSelector::segmentWidth(double width, int count) { return count > 0 ? width / count : 0.0; }

QRectF ToolSelector::separatorRect(int i, double width, double height, int count)
{
    return {std::round(segmentWidth(width, count) * i), kSeparatorInset, 1,
            std::max(height - 2 * kSeparatorInset, 0.0)};
}

// With a width of 120, 3 segments and a symbol 16 wide, segment 1 is centred on 60 and its symbol
// starts at 52.
QRectF ToolSelector::symbolRect(int i, double width, double height, int count, QSizeF symbol)
{
    const double w = segmentWidth(width, count);
    return {std::round(w * (i + 0.5) - symbol.width() / 2), std::round((height - symbol.height()) / 2), symbol.width(),
            symbol.height()};
}

QImage ToolSelector::tinted(const QImage& symbol, const QColor& tint)
{
    QImage copy = symbol.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&copy);
    // SourceAtop paints only where the symbol already has coverage and keeps its alpha, so soft
    // edges survive the recolouring.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(copy.rect(), tint);
    return copy;
}

int ToolSelector::segmentAt(double x, double width, int count)
{
    const double w = segmentWidth(width, count);
    if (w <= 0 || x < 0 || x >= width)
        return -1;
    // With a width of 90 and 3 segments, x 30 gives segment 1. The limit catches a division that
    // rounds up to count just before the right edge.
    return std::min(static_cast<int>(x / w), count - 1);
}

bool ToolSelector::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int segment = segmentAt(help->pos().x(), width(), m_count);
        // A segment without a text hides a tip still showing from its neighbour.
        if (segment >= 0 && !m_toolTips[static_cast<size_t>(segment)].isEmpty())
            QToolTip::showText(help->globalPos(), m_toolTips[static_cast<size_t>(segment)], this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ToolSelector::mousePressEvent(QMouseEvent* event)
{
    const int segment = segmentAt(event->position().x(), width(), m_count);
    if (event->button() != Qt::LeftButton || segment < 0)
        return;
    // The selection changes before the callback, so action can read selectedSegment(). Pressing
    // the segment that is already selected calls it again.
    setSelectedSegment(segment);
    if (action)
        action();
}

void ToolSelector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(kPillInset, kPillInset, -kPillInset, -kPillInset);
    QPainterPath path;
    path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.fillPath(path, calibratedWhite(0.16));
    // Only the rounded pill needs smoothing; the separators are one unit wide at whole positions
    // and stay sharp without it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < m_count; ++i) {
        if (i > 0)
            painter.fillRect(separatorRect(i, width(), height(), m_count), calibratedWhite(0.3));
        // A segment without a symbol still has its separator, drawn above.
        if (static_cast<size_t>(i) >= m_symbols.size())
            continue;
        const QImage& symbol = m_symbols[static_cast<size_t>(i)];
        // The size in layout units: an image 32 pixels wide with a device pixel ratio of 2 takes
        // 16.
        const QSizeF size = symbol.deviceIndependentSize();
        painter.drawImage(symbolRect(i, width(), height(), m_count, size),
                          tinted(symbol, i == m_selected ? iconOn() : iconOff()));
    }
}
