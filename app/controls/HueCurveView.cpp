/*
 * Draws the hue curve and turns mouse input into edits of it. A press or drag is flipped by
 * upward() into the plot's upward coordinates and handed to the hue_editing functions, which
 * change m_curve in place; report() then repaints and passes the curve to the changed callback.
 * The setters repaint without calling changed, though dropping a selection still goes through
 * select() and its selectionChanged callback. paintEvent() flips the painter in the same way, so
 * drawing and hit testing share the one plot().
 */
#include "app/controls/HueCurveView.hpp"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include "platform/ui/Colors.hpp"

namespace {

using platform::ui::calibratedHSB;
using platform::ui::calibratedWhite;

// With 180 strips each covers 2 degrees of hue; strip 90 starts at the middle of the plot with hue
// 0.5.
constexpr int kBandStrips = 180;
// Each strip is drawn half a unit wider than its share, so that neighbours overlap and
// antialiasing leaves no seams between them.
constexpr double kStripOverlap = 0.5;

} // namespace

HueCurveView::HueCurveView(QWidget* parent) : QWidget(parent) { }

void HueCurveView::setKind(HueCurveKind kind)
{
    // Compared before the assignment, since an index into one kind's points means nothing for
    // another. The curve itself is left as it is and has to be set with setCurve().
    const bool other = kind != m_kind;
    m_kind = kind;
    if (other)
        select(std::nullopt);
    update();
}

void HueCurveView::setCurve(const HueCurve& curve)
{
    m_curve = curve;
    // The selection is kept by index, not by point: going from five points to three drops a
    // selection of 3 or 4 but keeps 2, whatever point is there now.
    if (m_selected && static_cast<size_t>(*m_selected) >= m_curve.inputs.size())
        select(std::nullopt);
    update();
}

void HueCurveView::setHistogram(std::optional<preview::CurveHistogram> histogram)
{
    m_histogram = std::move(histogram);
    update();
}

void HueCurveView::select(std::optional<int> index)
{
    // Choosing the same index again is silent. The new index is stored before the callback runs,
    // so the callback can read it from selected().
    const bool differs = index != m_selected;
    m_selected = index;
    if (differs && selectionChanged)
        selectionChanged();
    update();
}

std::optional<int> HueCurveView::addPoint(double input, std::optional<double> value)
{
    const std::optional<int> index = hue_editing::addPoint(m_curve, m_kind, input, value);
    update();
    return index;
}

void HueCurveView::addSwatch(double hue, double spread)
{
    // The selection is set before the report, so selectionChanged runs ahead of changed. A refused
    // swatch gives no index and so clears the selection.
    select(hue_editing::addSwatch(m_curve, m_kind, hue, spread));
    report();
}

void HueCurveView::addPicked(double input)
{
    select(hue_editing::addPicked(m_curve, m_kind, input));
    report();
}

void HueCurveView::setSelected(std::optional<double> input, std::optional<double> value)
{
    if (!m_selected)
        return;
    // The input stays between the neighbouring points, so the order of the points and the selected
    // index both hold after the move.
    hue_editing::setPoint(m_curve, m_kind, *m_selected, input, value);
    report();
}

void HueCurveView::report()
{
    update();
    if (changed)
        changed(m_curve);
}

hue_editing::Plot HueCurveView::plot() const { return curve_editing::plotOf(width(), height()); }

// Qt counts y downwards: in a widget 200 high, a press at y 30 becomes 170.
QPointF HueCurveView::upward(const QPointF& position) const { return {position.x(), height() - position.y()}; }

void HueCurveView::removeNear(QPointF p)
{
    if (!hue_editing::removeNear(m_curve, m_kind, plot(), p))
        return;
    // Cleared even when another point was the selected one, because a removal shifts the indices
    // after it.
    select(std::nullopt);
    report();
}

void HueCurveView::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = upward(event->position());
    // Alt or Control makes a press of whichever button a removal, so this is tested before the
    // left button.
    const bool removing = event->button() == Qt::RightButton ||
        (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != Qt::NoModifier;
    if (removing) {
        // The press ends here even if no point was near, so a missed removal never adds a point.
        removeNear(p);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Existing points are tried before adding, so a press close to one picks it up for dragging.
    // The curve is unchanged, hence no report.
    if (const std::optional<int> hit = hue_editing::nearestPoint(m_curve, m_kind, plot(), p)) {
        select(hit);
        return;
    }
    const std::optional<double> input = hue_editing::pressInput(m_kind, plot(), p);
    const std::optional<int> added = input ? addPoint(*input) : std::nullopt;
    // A press outside the plot's margin gives no input, so nothing is added and the selection is
    // cleared. An added point is selected at once, which lets the same press go on as a drag.
    select(added);
    if (added)
        report();
}

void HueCurveView::mouseMoveEvent(QMouseEvent* event)
{
    // A move event carries the held buttons in buttons(); its button() is always NoButton.
    if (!m_selected || !(event->buttons() & Qt::LeftButton))
        return;
    const hue_editing::Target target = hue_editing::dragTarget(m_kind, plot(), upward(event->position()));
    setSelected(target.input, target.value);
}

void HueCurveView::drawBackdrop(QPainter& painter) const
{
    const hue_editing::Plot area = plot();
    const QRectF plotRect(area.minX, area.minY, area.width, area.height);
    if (hueCurveKind::periodic(m_kind)) {
        for (int i = 0; i < kBandStrips; ++i)
            painter.fillRect(QRectF(area.minX + area.width * i / kBandStrips, area.minY,
                                    area.width / kBandStrips + kStripOverlap, area.height),
                             calibratedHSB(static_cast<double>(i) / kBandStrips, 0.8, 0.42));
    } else {
        QLinearGradient band(area.minX, 0, area.maxX(), 0);
        band.setColorAt(0, calibratedWhite(0.03));
        band.setColorAt(1, calibratedWhite(0.5));
        painter.fillRect(plotRect, band);
    }
    // Black that is denser at the top and bottom than in the middle. The stops are symmetrical, so
    // the flipped painter makes no difference.
    QLinearGradient shading(0, area.minY, 0, area.maxY());
    shading.setColorAt(0, calibratedWhite(0, 0.55));
    shading.setColorAt(0.5, calibratedWhite(0, 0.1));
    shading.setColorAt(1, calibratedWhite(0, 0.55));
    painter.fillRect(plotRect, shading);
    if (!m_histogram)
        return;
    const bool periodic = hueCurveKind::periodic(m_kind);
    const std::vector<QPointF> outline = hue_editing::histogramOutline(
        hue_editing::smoothed(periodic ? m_histogram->hue : m_histogram->luma, periodic), area);
    if (outline.empty())
        return;
    painter.setPen(QPen(calibratedWhite(1, 0.4), 1));
    painter.setBrush(calibratedWhite(1, 0.16));
    painter.drawPolygon(curve_editing::polygonOf(outline));
}

void HueCurveView::drawGrid(QPainter& painter) const
{
    const hue_editing::Plot area = plot();
    // Six parts put a line every 60 degrees of hue, four put one at each quarter of luma. The
    // plot's own edges are left to the frame drawn last.
    const int divisions = hueCurveKind::periodic(m_kind) ? 6 : 4;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(calibratedWhite(1, 0.12), 1));
    for (int k = 1; k < divisions; ++k) {
        const double x = area.minX + area.width * k / divisions;
        painter.drawLine(QPointF(x, area.minY), QPointF(x, area.maxY()));
    }
    for (double f : {0.25, 0.75})
        painter.drawLine(QPointF(area.minX, area.minY + f * area.height),
                         QPointF(area.maxX(), area.minY + f * area.height));
    QPen dashed(calibratedWhite(1, 0.3), 1);
    dashed.setDashPattern({3, 3});
    dashed.setDashOffset(0);
    painter.setPen(dashed);
    // Only the height of this point is used, so the input of 0 is arbitrary.
    const double neutralY = hue_editing::pointAt(area, m_kind, 0, hueCurveKind::neutral(m_kind)).y();
    painter.drawLine(QPointF(area.minX, neutralY), QPointF(area.maxX(), neutralY));
    painter.setPen(QPen(calibratedWhite(1, 0.18), 1));
    painter.drawRect(QRectF(area.minX, area.minY, area.width, area.height));
}

void HueCurveView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The order matters: moving the origin to the bottom edge and then flipping maps y to height
    // minus y, the same as upward().
    painter.translate(0, height()); // the plot grows upwards
    painter.scale(1, -1);
    const hue_editing::Plot area = plot();
    const QRectF plotRect(area.minX, area.minY, area.width, area.height);
    painter.fillRect(QRectF(0, 0, width(), height()), calibratedWhite(0.06));
    drawBackdrop(painter);
    drawGrid(painter);
    painter.save();
    // One unit of slack keeps the curve's stroke from being cut where it runs along the plot's
    // edge. The restore below lifts the clip, so points on the border are drawn whole.
    painter.setClipRect(plotRect.adjusted(-1, -1, 1, 1));
    painter.setPen(QPen(calibratedWhite(0.94), 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(curve_editing::polygonOf(hue_editing::curvePolyline(m_curve, m_kind, area)));
    painter.restore();
    painter.setPen(QPen(Qt::white, 1.5));
    // Bounded by both lists, so a curve with fewer values than inputs is not read past its end.
    for (size_t i = 0; i < m_curve.inputs.size() && i < m_curve.values.size(); ++i) {
        const bool isSelected = m_selected && *m_selected == static_cast<int>(i);
        const double radius = isSelected ? 4.5 : 3.5;
        painter.setBrush(isSelected ? QColor(Qt::white) : calibratedWhite(0.075));
        painter.drawEllipse(hue_editing::pointAt(area, m_kind, m_curve.inputs[i], m_curve.values[i]), radius, radius);
    }
}
