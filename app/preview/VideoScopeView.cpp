/*
 * Paints one of four scopes from the images, histogram and style it was last given. The setters
 * store their value and ask for a repaint; paintEvent then picks the drawing path by mode, laying
 * the graticule down first and the trace over it. In waveform and parade modes a resize tells the
 * owner the new pixel size through a callback, and until images of that size arrive the old ones
 * are scaled to fit. Reduced copies are kept in mutable members, so that repeated paints of the
 * same picture don't compute them again.
 */
#include "app/preview/VideoScopeView.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <cmath>

#include "app/preview/DensityReduction.hpp"
#include "app/preview/ScopeGeometry.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

namespace {

using platform::ui::calibratedRGB;
using platform::ui::calibratedWhite;
using preview::VideoScope;

constexpr double kBackground = 0.06;
constexpr double kLabelSize = 9;
constexpr double kLabelGap = 5;
constexpr double kHistogramLabelGap = 3;
constexpr double kMinorAlpha = 0.16;
constexpr double kMajorAlpha = 0.34;
constexpr double kHistogramGridAlpha = 0.25;
constexpr double kLineWidth = 0.5;
// Each segment spans two degrees, and the loop that draws the ring has that 2 written in, so both
// must change together.
constexpr int kRingSegments = 180;
constexpr double kRingWidth = 4.5;
constexpr double kRingSaturation = 0.45;
// The pair has length 1, so the line drawn from it ends on the circle's edge at any radius. Y
// counts upwards and is negated when drawn.
constexpr double kSkinX = -0.5389614493995115;
constexpr double kSkinY = 0.8423304316366457;

QColor graticule(double alpha) { return calibratedRGB(0.86, 0.64, 0.30, alpha); }

QColor fromVector(const std::array<float, 3>& rgb) { return calibratedRGB(rgb[0], rgb[1], rgb[2]); }

void strokePath(QPainter& painter, const QPainterPath& path, const QColor& color, double width)
{
    painter.strokePath(path, QPen(color, width));
}

// A label with its right edge at `right`, centred on `y`.
void drawRightAligned(QPainter& painter, const QString& text, double right, double y)
{
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(text);
    painter.drawText(QRectF(right - width, y - metrics.height() / 2, width, metrics.height()), Qt::AlignCenter, text);
}

// The line through the bins from the bottom-left to the bottom-right corner of the area.
QPainterPath curveThrough(const std::vector<int>& bins, double peak, const QRectF& area)
{
    QPainterPath path(area.bottomLeft());
    // The last index is the divisor, so at least two bins are needed. With 256 bins, bin 255 lands
    // exactly on the right edge.
    const double last = double(bins.size() - 1);
    // A bin of 30 with a peak of 60 rises to half the height; bins above the peak are held at the
    // top. The peak is a double, so the division keeps its fraction.
    for (std::size_t i = 0; i < bins.size(); ++i)
        path.lineTo(area.left() + double(i) / last * area.width(),
                    area.bottom() - std::min(bins[i] / peak, 1.0) * area.height());
    // Ending on the baseline lets the caller close the path along the bottom for a fill.
    path.lineTo(area.bottomRight());
    return path;
}

} // namespace

VideoScopeView::VideoScopeView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(scope::scopeLabel(m_mode));
    setAccessibleDescription("No Signal");
    // Lets a layout squeeze the view to almost nothing; the drawing methods return early when no
    // area is left.
    setMinimumSize(1, 1);
}

void VideoScopeView::setMode(VideoScope mode)
{
    m_mode = mode;
    setAccessibleName(scope::scopeLabel(mode));
    // The old images were made for another scope's layout. The histogram stays, so going back to
    // that mode shows its curves again.
    m_densityImages.clear();
    setAccessibleDescription("No Signal");
    update();
}

void VideoScopeView::setStyle(const preview::ScopeStyle& style)
{
    // Levels and labels follow at the next paint, while the images stay those of the last render
    // until show brings others.
    m_style = style;
    update();
}

void VideoScopeView::setHistogram(std::optional<preview::CurveHistogram> histogram)
{
    m_histogram = std::move(histogram);
    // The other modes don't draw the histogram. It is stored all the same, and the repaint in
    // setMode brings it up later.
    if (m_mode == VideoScope::histogram)
        update();
}

void VideoScopeView::show(const std::optional<preview::ScopeTrace>& trace, std::vector<QImage> densityImages)
{
    m_densityImages = std::move(densityImages);
    setAccessibleDescription(scope::signalText(m_mode, trace));
    update();
}

QSize VideoScopeView::panelPixelSize() const
{
    // The native window exists only once the widget's window has been created, so before that a
    // fixed scale stands in.
    const QWindow* shown = window() ? window()->windowHandle() : nullptr;
    const double scale = shown ? shown->devicePixelRatio() : scope::windowlessScale;
    return scope::panelPixelSize(m_mode, size(), scale);
}

void VideoScopeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_mode != VideoScope::waveform && m_mode != VideoScope::parade)
        return;
    const QSize pixels = panelPixelSize();
    // The optional starts empty and so differs from any size, which makes the first layout count
    // as a change.
    if (m_toldPanelPixels == pixels)
        return;
    // Stored before the call, so that a resize set off by the callback at the same pixel size
    // doesn't tell the owner again.
    m_toldPanelPixels = pixels;
    if (onPanelPixelSizeChange)
        onPanelPixelSizeChange();
}

QImage VideoScopeView::toImage(const preview::Bitmap& bitmap)
{
    // The image below reads width * height * 4 bytes without a check of its own: 100 by 50 needs
    // 20000.
    if (bitmap.empty() || bitmap.bytes.size() < std::size_t(bitmap.width) * std::size_t(bitmap.height) * 4)
        return {};
    // A QImage built on outside memory only refers to it. The copy owns its pixels and can outlive
    // the bitmap.
    return QImage(bitmap.bytes.data(), bitmap.width, bitmap.height, bitmap.width * 4,
                  QImage::Format_RGBA8888_Premultiplied)
        .copy();
}

void VideoScopeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), calibratedWhite(kBackground));
    painter.setRenderHint(QPainter::Antialiasing);
    // The waveform and histogram labels are measured and drawn in this font, so it has to be set
    // before those methods run.
    painter.setFont(platform::ui::monospacedDigitFont(kLabelSize));
    if (m_mode == VideoScope::vectorscope) {
        // Without a square to draw in, only the background is painted.
        if (const auto square = scope::vectorSquare(size())) {
            drawVectorGrid(painter, *square);
            drawVectorDensity(painter, *square);
        }
    } else if (m_mode == VideoScope::histogram) {
        drawHistogram(painter);
    } else {
        drawWaveform(painter);
    }
}

void VideoScopeView::drawWaveform(QPainter& painter) const
{
    const QRectF area = scope::waveformArea(size());
    if (area.isEmpty())
        return;
    const std::vector<QRectF> boxes = scope::traceBoxes(m_mode, area);
    // Levels with a label join the box outlines in the stronger path; unlabelled ones go into the
    // fainter path.
    QPainterPath major;
    QPainterPath minor;
    for (const QRectF& box : boxes)
        major.addRect(box);
    painter.setPen(graticule(0.85));
    for (const scope::Level& level : scope::waveformLevels(m_style.tenBit)) {
        // Fractions count up from the bottom while y grows downwards: with bottom 220 and height
        // 200, 0.75 gives y = 70.
        const double y = area.bottom() - level.fraction * area.height();
        QPainterPath& path = level.label.isEmpty() ? minor : major;
        for (const QRectF& box : boxes) {
            path.moveTo(box.left(), y);
            path.lineTo(box.right(), y);
        }
        // One label serves the whole row of boxes, so it stands left of the area and not beside
        // each box.
        if (!level.label.isEmpty())
            drawRightAligned(painter, level.label, area.left() - kLabelGap, y);
    }
    strokePath(painter, minor, graticule(kMinorAlpha), kLineWidth);
    strokePath(painter, major, graticule(kMajorAlpha), kLineWidth);
    if (m_mode == VideoScope::parade) {
        painter.setPen(graticule(0.85));
        // Indexed by box below, so the parade must not have more than three boxes.
        const QStringList letters{"R", "G", "B"};
        for (std::size_t i = 0; i < boxes.size(); ++i)
            painter.drawText(QPointF(boxes[i].center().x() - 3, area.top() - 8), letters[int(i)]);
    }
    drawDensity(painter, boxes);
}

void VideoScopeView::drawHistogram(QPainter& painter) const
{
    const QRectF area = scope::histogramArea(size());
    if (area.isEmpty())
        return;
    QPainterPath grid;
    grid.addRect(area);
    painter.setPen(graticule(0.85));
    const QFontMetricsF metrics(painter.font());
    for (const scope::Level& level : scope::histogramLevels(m_style.tenBit)) {
        const double x = area.left() + level.fraction * area.width();
        grid.moveTo(x, area.bottom());
        grid.lineTo(x, area.top());
        const double width = metrics.horizontalAdvance(level.label);
        // Keeps the end labels inside the area: between 10 and 210, a label 20 wide centred on 210
        // starts at 190, not 200. The inner max holds the upper bound at the left edge when the
        // label is wider than the area, since std::clamp needs ordered bounds.
        const double left = std::clamp(x - width / 2, area.left(), std::max(area.left(), area.right() - width));
        painter.drawText(QRectF(left, area.bottom() + kHistogramLabelGap, width, metrics.height()), Qt::AlignCenter,
                         level.label);
    }
    for (double share : {0.25, 0.5, 0.75}) {
        const double y = area.bottom() - share * area.height();
        grid.moveTo(area.left(), y);
        grid.lineTo(area.right(), y);
    }
    strokePath(painter, grid, graticule(kHistogramGridAlpha), kLineWidth);
    if (m_histogram)
        drawHistogramCurves(painter, area);
}

void VideoScopeView::drawHistogramCurves(QPainter& painter, const QRectF& area) const
{
    // One peak scales luma and all three channels, so their heights can be compared.
    const int peak = scope::histogramPeak(*m_histogram);
    // The peak is the divisor for every bin, and an empty histogram has nothing to draw.
    if (peak <= 0)
        return;
    painter.save();
    painter.setClipRect(area);
    QPainterPath luma = curveThrough(m_histogram->luma, peak, area);
    // Joins the last corner to the first along the baseline, so the fill covers what lies under
    // the curve. The channels are only stroked, over this fill.
    luma.closeSubpath();
    painter.fillPath(luma, calibratedWhite(0.75, 0.35));
    const std::array<QColor, 3> colors{calibratedRGB(1, 0.32, 0.3, 0.9), calibratedRGB(0.35, 0.95, 0.4, 0.9),
                                       calibratedRGB(0.35, 0.55, 1, 0.9)};
    for (int channel = 0; channel < 3; ++channel)
        strokePath(painter, curveThrough(m_histogram->bins[channel], peak, area), colors[channel], 1);
    painter.restore();
}

void VideoScopeView::drawVectorGrid(QPainter& painter, const QRectF& square) const
{
    const double radius = square.width() / 2;
    const QPointF centre = square.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(calibratedWhite(0.16));
    painter.drawEllipse(square.adjusted(-9, -9, 9, 9));
    painter.setBrush(calibratedWhite(0.12));
    painter.drawEllipse(square);
    painter.setBrush(Qt::NoBrush);

    const QRectF ring(centre.x() - radius - 2, centre.y() - radius - 2, 2 * (radius + 2), 2 * (radius + 2));
    for (int i = 0; i < kRingSegments; ++i) {
        // The colour is taken at the middle of the segment: segment 45 runs from 90 to 92 degrees
        // and uses 91.
        const double theta = (2 * i + 1) * M_PI / 180;
        const QColor color = fromVector(
            preview::ScopeTrace::vectorColor(kRingSaturation * std::cos(theta), kRingSaturation * std::sin(theta)));
        // Flat caps end each segment at its angle; the default square caps would run into the
        // neighbours by half the pen width.
        painter.setPen(QPen(color, kRingWidth, Qt::SolidLine, Qt::FlatCap));
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The span is
        // 35 sixteenths, not 32, so each segment overlaps the next a little and no seam shows.
        painter.drawArc(ring, 2 * i * 16, int(std::lround(2.2 * 16)));
    }

    QPainterPath cross;
    cross.moveTo(square.left() + 6, centre.y());
    cross.lineTo(square.right() - 6, centre.y());
    cross.moveTo(centre.x(), square.top() + 6);
    cross.lineTo(centre.x(), square.bottom() - 6);
    strokePath(painter, cross, QColor(255, 255, 255, int(std::lround(0.08 * 255))), kLineWidth);

    if (m_style.vectorZoom) {
        QFont font = platform::ui::systemFont(9);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(platform::ui::secondaryLabelColor());
        painter.drawText(QPointF(square.left() + 2, square.top() + 12), "2×");
    }

    QPainterPath skin(centre);
    skin.lineTo(centre.x() + kSkinX * radius, centre.y() - kSkinY * radius);
    strokePath(painter, skin, QColor(255, 255, 255, int(std::lround(0.35 * 255))), 1);

    const double side = scope::targetSide(radius);
    // The text grows with the scope within limits: radius 200 gives 7, raised to 9; 300 gives
    // 10.5; 400 gives 14, cut to 13.
    QFont targetFont = platform::ui::systemFont(std::clamp(0.035 * radius, 9.0, 13.0));
    for (const scope::VectorTarget& target : scope::vectorTargets(square, m_style.vectorZoom)) {
        // Save and restore undo the move and the turn, which would otherwise add up from target to
        // target.
        painter.save();
        painter.translate(target.position);
        // QPainter turns clockwise for positive angles, hence the minus for an angle counted
        // anticlockwise.
        painter.rotate(-target.angle);
        painter.setPen(QPen(calibratedWhite(0.82, 0.9), 1.2));
        painter.drawRect(QRectF(-side / 2, -side / 2, side, side));
        painter.restore();
        const QPointF towards = centre - target.position;
        const double length = std::hypot(towards.x(), towards.y());
        const double step = std::max(2.2 * side, 22.0);
        // Moves the label from its target towards the centre. With a side of 12 the step is 26.4,
        // so a target 100 away is moved by 0.264 of the way. A target on the centre has no
        // direction and keeps its label in place, which also avoids dividing by zero.
        const QPointF at = length > 0 ? target.position + towards * (step / length) : target.position;
        painter.setFont(targetFont);
        painter.setPen(calibratedWhite(0.62));
        painter.drawText(QRectF(at.x() - 20, at.y() - 10, 40, 20), Qt::AlignCenter, target.label);
    }
}

void VideoScopeView::drawVectorDensity(QPainter& painter, const QRectF& square) const
{
    if (m_densityImages.empty())
        return;
    // Reduced once per picture and size, then drawn a pixel for a pixel: each shown pixel keeps the
    // opacity of the densest cell under it, where a smoothed reduction would average a patch away.
    const double ratio = painter.device()->devicePixelRatioF();
    // The size is in device pixels: a side of 200.4 at ratio 2 becomes 401.
    const QSize pixels(int(std::lround(square.width() * ratio)), int(std::lround(square.height() * ratio)));
    const QImage& shown = reduced(m_reduced, m_densityImages.front(), pixels);
    // Dividing the picture's own size by the ratio, and not using the square's, keeps the match
    // exact: 401 pixels cover 200.5 points.
    painter.drawImage(QRectF(square.topLeft(), QSizeF(shown.size()) / ratio), shown);
}

const QImage& VideoScopeView::reduced(Reduced& kept, const QImage& image, QSize pixels)
{
    // The cache key changes with the image's content, so a new render is reduced afresh even at
    // the same size. The returned reference lasts only until this slot is replaced.
    if (kept.source != image.cacheKey() || kept.picture.size() != pixels)
        kept = {image.cacheKey(), scope::reducedByMaximum(image, pixels)};
    return kept.picture;
}

void VideoScopeView::drawDensity(QPainter& painter, const std::vector<QRectF>& rects) const
{
    // A trace drawn at another size than its box's pixels (until the render at the new size is in)
    // is reduced by maximum where it is larger: sampled smoothly, its lines of one pixel would fall
    // between the samples and vanish. Where it is smaller, it is enlarged smoothly.
    const double ratio = painter.device()->devicePixelRatioF();
    // One slot for each image, made before the loop because resizing would move slots that
    // references point into.
    m_reducedTraces.resize(m_densityImages.size());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stops at the shorter list, so with no images the graticule stands alone.
    for (std::size_t i = 0; i < rects.size() && i < m_densityImages.size(); ++i) {
        const QImage& image = m_densityImages[i];
        const QSize box(int(std::lround(rects[i].width() * ratio)), int(std::lround(rects[i].height() * ratio)));
        // Takes the smaller value side by side: an image of 800 by 400 for a box of 600 by 500 is
        // reduced to 600 by 400, and drawImage then stretches the height.
        const QSize pixels = image.size().boundedTo(box);
        // An image that needs no reduction is drawn directly and leaves its slot untouched.
        painter.drawImage(rects[i], pixels == image.size() ? image : reduced(m_reducedTraces[i], image, pixels));
    }
    painter.restore();
}
