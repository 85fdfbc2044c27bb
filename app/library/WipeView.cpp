/*
 * Shows a still over the left part of the view, up to a movable line, and leaves the right part
 * unpainted so that what lies beneath stays visible. m_split holds the line's place as a share of
 * the width, so it survives resizing. The view itself lets the mouse through; a separate grip
 * widget, a sibling laid over the line, takes the presses and calls beginDrag, dragTo and endDrag.
 * setSplit and the view's own events call placeGrip to keep the grip on the line.
 */
#include "app/library/WipeView.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/ui/Fonts.hpp"

namespace {

constexpr double kLineAlpha = 0.9;
constexpr double kLabelAlpha = 0.85;
constexpr double kLabelSize = 11;
constexpr int kLabelInset = 8;
// Labels stand with their foot this far below the top edge.
constexpr int kLabelFoot = 20;
constexpr int kLabelRoom = 16;
constexpr double kGripHalfWidth = 4;
constexpr double kGripHalfHeight = 14;
constexpr int kShadowBlur = 3;

// The strip over the line: the resize cursor, and presses and drags handed to the wipe.
class WipeGrip : public QWidget {
public:
    WipeGrip(WipeView* wipe, QWidget* parent) : QWidget(parent), m_wipe(wipe)
    {
        setCursor(Qt::SizeHorCursor);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_wipe)
            m_wipe->beginDrag();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The grip moves with the line during a drag, so its own coordinates shift under the
        // pointer; the wipe's do not.
        if (m_wipe)
            m_wipe->dragTo(m_wipe->mapFromGlobal(event->globalPosition()).x());
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (m_wipe)
            m_wipe->endDrag();
    }

private:
    QPointer<WipeView> m_wipe;
};

QFont labelFont()
{
    QFont font = platform::ui::systemFont(kLabelSize);
    font.setWeight(QFont::Medium);
    return font;
}

// White text over a soft black shadow.
void drawLabel(QPainter& painter, const QRect& box, const QString& text)
{
    // Nine faint copies overlap into a shadow that is darkest in the middle and sits one pixel
    // lower than the text.
    painter.setPen(QColor(0, 0, 0, 110));
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            painter.drawText(box.translated(dx, dy + 1), Qt::AlignLeft | Qt::AlignBottom, text);
    painter.setPen(QColor::fromRgbF(1, 1, 1, kLabelAlpha));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom, text);
}

} // namespace

WipeView::WipeView(QWidget* parent) : QWidget(parent)
{
    // Clicks reach the picture; the grip takes those near the line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The base constructor cannot reach this class's event override, so a parent given there needs
    // the grip placed here.
    placeGrip();
}

WipeView::~WipeView()
{
    // The grip belongs to the parent, not to this view, and would otherwise stay behind.
    if (m_grip)
        m_grip->deleteLater();
}

void WipeView::setStill(std::optional<QImage> still)
{
    m_still = std::move(still);
    update();
}

void WipeView::setStillName(const QString& name)
{
    m_stillName = name;
    update();
}

void WipeView::setSplit(double split)
{
    m_split = std::clamp(split, 0.0, 1.0);
    placeGrip();
    update();
}

int WipeView::lineX(double width, double split) { return int(std::round(width * split)); }

QRectF WipeView::fillRect(const QRectF& bounds, QSizeF still)
{
    // The larger scale covers the bounds and lets the rest overhang evenly: 1600 x 900 in 800 x
    // 600 takes 2/3, not 1/2, and becomes about 1067 x 600 starting near x = -133. A still side of
    // 0 would divide by zero; paintEvent returns before that.
    const double scale = std::max(bounds.width() / still.width(), bounds.height() / still.height());
    const QSizeF size(still.width() * scale, still.height() * scale);
    return {bounds.center().x() - size.width() * 0.5, bounds.center().y() - size.height() * 0.5, size.width(),
            size.height()};
}

bool WipeView::grabs(QPointF point) const
{
    return isVisible() && parentWidget() && rect().contains(point.toPoint()) &&
        std::abs(point.x() - lineX(width(), m_split)) <= grabDistance;
}

void WipeView::beginDrag() { m_dragging = true; }

void WipeView::endDrag() { m_dragging = false; }

void WipeView::dragTo(double x)
{
    if (!m_dragging || width() <= 0)
        return;
    // A pointer outside the view is fine, as setSplit clamps: in a view 800 wide, 200 gives 0.25
    // and -30 gives 0.
    setSplit(x / width());
}

void WipeView::paintEvent(QPaintEvent*)
{
    if (!m_still || m_still->width() <= 0 || m_still->height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int line = lineX(width(), m_split);
    // Source mode replaces what is there instead of blending with it. The restore ends both the
    // mode and the clip, which the half-transparent line and the labels must not inherit.
    painter.save();
    painter.setClipRect(QRect(0, 0, line, height()));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(fillRect(QRectF(rect()), QSizeF(m_still->size())), *m_still);
    painter.restore();

    const QColor white = QColor::fromRgbF(1, 1, 1, kLineAlpha);
    painter.fillRect(QRectF(line - 0.5, 0, 1, height()), white);
    QPainterPath grip;
    grip.addRoundedRect(
        QRectF(line - kGripHalfWidth, height() * 0.5 - kGripHalfHeight, 2 * kGripHalfWidth, 2 * kGripHalfHeight),
        kGripHalfWidth, kGripHalfWidth);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(grip, white);
    drawLabels(painter, line);
}

void WipeView::drawLabels(QPainter& painter, int line) const
{
    painter.setFont(labelFont());
    const QFontMetrics metrics(painter.font());
    const int nameWidth = metrics.horizontalAdvance(m_stillName);
    const int clipWidth = metrics.horizontalAdvance(QStringLiteral("Clip"));
    const int top = kLabelFoot - metrics.height() - kShadowBlur;
    // Each label shows only while its side has room for the text and an inset of 8 at both ends: a
    // name 60 wide appears once the line is past 76.
    if (line > nameWidth + kLabelRoom)
        drawLabel(painter, QRect(kLabelInset, top, nameWidth + 1, kLabelFoot - top), m_stillName);
    if (clipWidth + kLabelRoom < width() - line)
        drawLabel(painter, QRect(width() - clipWidth - kLabelInset, top, clipWidth + 1, kLabelFoot - top),
                  QStringLiteral("Clip"));
}

bool WipeView::event(QEvent* event)
{
    // As a sibling, the grip does not follow the view's moves, resizing or hiding by itself.
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide: placeGrip(); break;
    default: break;
    }
    return QWidget::event(event);
}

void WipeView::placeGrip()
{
    QWidget* parent = parentWidget();
    if (!parent) {
        if (m_grip)
            m_grip->hide();
        return;
    }
    // A grip must share the view's parent, since a child of the view would let the mouse through
    // as well; a new parent therefore means a new grip.
    if (!m_grip || m_grip->parentWidget() != parent) {
        if (m_grip)
            m_grip->deleteLater();
        m_grip = new WipeGrip(this, parent);
    }
    const int line = lineX(width(), m_split);
    const int reach = int(grabDistance);
    // In the parent's coordinates, the strip spans the reach on both sides plus the line's own
    // pixel.
    m_grip->setGeometry(QRect(x() + line - reach, y(), 2 * reach + 1, height()));
    // isHidden tells the view's own state, so a parent that is not showing yet does not hide the
    // grip for good.
    m_grip->setVisible(!isHidden());
    m_grip->raise();
}
