/*
 * Shows one channel's tone curve and turns mouse input into knot changes. The mouse handlers flip
 * the event position so that y grows upwards, then let curve_editing change m_curve in place;
 * m_active holds the index of the dragged knot from press to release. The setters only store their
 * value and ask for a repaint, and paintEvent draws the whole picture again from the members.
 * Handlers and painting both take the plot rectangle from plot(), so hit testing and drawing agree
 * at the current widget size.
 */
#include "app/controls/ToneCurveView.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <array>

#include "platform/ui/Colors.hpp"

namespace {

using platform::ui::calibratedRGB;
using platform::ui::calibratedWhite;

// Minor lines lie at i/25 of each side. Each fifth one falls on a major line, for example 5/25 =
// 0.2, and is skipped in drawGrid so that the two translucent strokes do not add up.
constexpr int kMinorLines = 25;
constexpr std::array<double, 4> kMajorLines{0.2, 0.4, 0.6, 0.8};

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// Takes series 0 to 2 for red, green and blue. The index is used without a check, so callers must
// stay in that range.
QColor seriesColor(size_t series, double alpha)
{
    static const std::array<QColor, 3> colours{QColor::fromRgbF(0.85f, 0.3f, 0.3f), QColor::fromRgbF(0.3f, 0.75f, 0.3f),
                                               QColor::fromRgbF(0.35f, 0.5f, 0.95f)};
    return withAlpha(colours[series], alpha);
}

void strokeOutline(QPainter& painter, const std::vector<QPointF>& outline, const QColor& color, double width)
{
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(curve_editing::polygonOf(outline));
}

void fillOutline(QPainter& painter, const std::vector<QPointF>& outline, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(curve_editing::polygonOf(outline));
}

} // namespace

ToneCurveView::ToneCurveView(QWidget* parent) : QWidget(parent) { }

QColor ToneCurveView::color(CurveChannel channel)
{
    switch (channel) {
    case CurveChannel::red: return calibratedRGB(1, 0.27, 0.27);
    case CurveChannel::green: return calibratedRGB(0.3, 0.9, 0.35);
    case CurveChannel::blue: return calibratedRGB(0.35, 0.55, 1);
    case CurveChannel::master: break;
    }
    return calibratedWhite(0.92);
}

void ToneCurveView::setCurve(const ToneCurve& curve)
{
    m_curve = curve;
    update();
}

void ToneCurveView::setOthers(const std::map<CurveChannel, ToneCurve>& others)
{
    m_others = others;
    update();
}

void ToneCurveView::setChannel(CurveChannel channel)
{
    m_channel = channel;
    update();
}

void ToneCurveView::setHistogram(std::optional<preview::CurveHistogram> histogram)
{
    m_histogram = std::move(histogram);
    update();
}

curve_editing::Plot ToneCurveView::plot() const { return curve_editing::plotOf(width(), height()); }

// In a widget 200 high, a press at y 170 becomes 30, which is where paintEvent's flipped painter
// draws a point with y 30.
QPointF ToneCurveView::upward(const QPointF& position) const { return {position.x(), height() - position.y()}; }

void ToneCurveView::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = upward(event->position());
    const bool removing = event->button() == Qt::RightButton ||
        (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != Qt::NoModifier;
    if (removing) {
        // A removal is complete with the press, so it is reported at once instead of on release.
        // When no knot was removed, nothing is redrawn or reported.
        if (curve_editing::removeKnot(m_curve, plot(), p)) {
            update();
            if (changed)
                changed(m_curve);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_active = curve_editing::pressKnot(m_curve, plot(), p);
    update();
}

void ToneCurveView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_active)
        return;
    curve_editing::moveKnot(m_curve, *m_active, plot(), upward(event->position()));
    update();
}

void ToneCurveView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_active || event->button() != Qt::LeftButton)
        return;
    // The release position may differ from that of the last move event, so the knot is moved once
    // more. m_active is cleared before the callback runs, so code reading activePoint() there sees
    // the drag as ended.
    curve_editing::moveKnot(m_curve, *m_active, plot(), upward(event->position()));
    m_active.reset();
    if (changed)
        changed(m_curve);
    update();
}

// Dereferences m_histogram, so it may only be called while one is set; paintEvent checks that.
void ToneCurveView::drawHistogram(QPainter& painter) const
{
    const curve_editing::Plot area = plot();
    // One scale serves all the outlines of a paint, which keeps their heights comparable.
    const double scale = curve_editing::histogramScale(*m_histogram, m_channel);
    if (m_channel == CurveChannel::master) {
        const std::vector<QPointF> luma = curve_editing::histogramOutline(m_histogram->luma, scale, area);
        fillOutline(painter, luma, calibratedWhite(1, 0.2));
        // The colour outlines go over the luma fill, and the luma outline is stroked after them so
        // that it stays on top.
        for (size_t s = 0; s < m_histogram->bins.size(); ++s)
            strokeOutline(painter, curve_editing::histogramOutline(m_histogram->bins[s], scale, area),
                          seriesColor(s, 0.45), 1);
        strokeOutline(painter, luma, calibratedWhite(0.85, 0.6), 1.2);
        return;
    }
    // The master case has returned above, so the enum value minus one is the index into bins and
    // colours: value 2 gives series 1. This counts on the colour channels being numbered from 1 in
    // the order of the bins.
    const auto series = static_cast<size_t>(m_channel) - 1;
    const std::vector<QPointF> outline = curve_editing::histogramOutline(m_histogram->bins[series], scale, area);
    fillOutline(painter, outline, seriesColor(series, 0.22));
    strokeOutline(painter, outline, seriesColor(series, 0.55), 1);
}

void ToneCurveView::drawGrid(QPainter& painter) const
{
    const curve_editing::Plot area = plot();
    const auto across = [&](double f) {
        painter.drawLine(QPointF(area.minX + f * area.width, area.minY),
                         QPointF(area.minX + f * area.width, area.maxY()));
        painter.drawLine(QPointF(area.minX, area.minY + f * area.height),
                         QPointF(area.maxX(), area.minY + f * area.height));
    };
    // drawRect below fills with whatever brush is set, which would cover the histogram.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(calibratedWhite(1, 0.05), 1));
    for (int i = 1; i < kMinorLines; ++i)
        if (i % 5 != 0)
            across(static_cast<double>(i) / kMinorLines);
    painter.setPen(QPen(calibratedWhite(1, 0.15), 1));
    for (double f : kMajorLines)
        across(f);
    painter.setPen(QPen(calibratedWhite(1, 0.18), 1));
    painter.drawRect(QRectF(area.minX, area.minY, area.width, area.height));
    // The diagonal is where output equals input. It runs from the lower left to the upper right
    // because the painter is already flipped, and the dash lengths count in pen widths, here 1.
    QPen dashed(calibratedWhite(1, 0.16), 1);
    dashed.setDashPattern({3, 3});
    dashed.setDashOffset(0);
    painter.setPen(dashed);
    painter.drawLine(QPointF(area.minX, area.minY), QPointF(area.maxX(), area.maxY()));
}

void ToneCurveView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The plot grows upwards.
    painter.translate(0, height());
    painter.scale(1, -1);
    const curve_editing::Plot area = plot();
    const QRectF plotRect(area.minX, area.minY, area.width, area.height);
    painter.fillRect(QRectF(0, 0, width(), height()), calibratedWhite(0.06));
    painter.fillRect(plotRect, calibratedWhite(0.035));
    if (m_histogram)
        drawHistogram(painter);
    drawGrid(painter);
    for (const auto& [channel, other] : m_others)
        if (channel != m_channel && !other.isIdentity())
            strokeOutline(painter, curve_editing::curvePolyline(other, area), withAlpha(color(channel), 0.35), 1);
    const QColor c = color(m_channel);
    painter.save();
    // The curve is kept inside the plot, with one unit to spare so that a 1.6 wide stroke running
    // along the border is not cut in half.
    painter.setClipRect(plotRect.adjusted(-1, -1, 1, 1));
    strokeOutline(painter, curve_editing::curvePolyline(m_curve, area), c, 1.6);
    // Ends the clip, so that knots sitting on the border are drawn as whole circles.
    painter.restore();
    painter.setPen(QPen(c, 1.5));
    painter.setBrush(calibratedWhite(0.075));
    const std::vector<double>& knots = m_curve.knots();
    // Knots and points are paired by index; the loop stops at the shorter list.
    for (size_t i = 0; i < m_curve.points.size() && i < knots.size(); ++i) {
        const double radius = m_active && *m_active == static_cast<int>(i) ? 4.5 : 3.5;
        painter.drawEllipse(curve_editing::knotPoint(area, knots[i], m_curve.points[i]), radius, radius);
    }
}
