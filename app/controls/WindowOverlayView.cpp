/*
 * Draws the selected shape with its feather and handles over the picture, and edits the view's own
 * copy of the settings by mouse. A press goes to the widget beneath, selects another shape,
 * removes a point or starts a drag; m_forwarded and m_drag remember the first and last of these,
 * and moves and the release follow them. Steps of a drag are reported through `changed` as
 * unfinished, and the release reports the end. Shapes are handled in picture coordinates, so
 * events are converted on the way in and drawing on the way out.
 */
#include "app/controls/WindowOverlayView.hpp"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/Colors.hpp"

namespace {

using namespace window_overlay;
using platform::ui::calibratedWhite;

constexpr double kHandleRadius = 4;
constexpr double kCentreRadius = 5;
constexpr double kShadowSpread = 2;

QPainterPath painterPath(const std::vector<QPointF>& points, bool closed, const std::function<QPointF(QPointF)>& map)
{
    QPainterPath path;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            path.moveTo(map(points[i]));
        else
            path.lineTo(map(points[i]));
    }
    if (closed && !points.empty())
        path.closeSubpath();
    return path;
}

// A stroke over a soft dark shadow, as faint as the line, so that the lines read on any picture.
void shadowedStroke(QPainter& painter, const QPainterPath& path, QPen pen)
{
    // The shadow shows 1 point on either side of the line; a line of alpha 0.55 gets a shadow of
    // 0.44.
    QPen shadow = pen;
    shadow.setColor(QColor::fromRgbF(0, 0, 0, 0.8f * pen.color().alphaF()));
    shadow.setWidthF(pen.widthF() + kShadowSpread);
    painter.strokePath(path, shadow);
    painter.strokePath(path, pen);
}

QColor handleColor(Grip::Kind kind)
{
    if (kind == Grip::Kind::soft)
        return WindowOverlayView::pink();
    if (kind == Grip::Kind::rotate)
        return Qt::white;
    return WindowOverlayView::blue();
}

} // namespace

// Without tracking, Qt sends moves only while a button is held, and the cursor would not change
// over the handles.
WindowOverlayView::WindowOverlayView(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

QColor WindowOverlayView::blue() { return platform::ui::calibratedRGB(0.27, 0.55, 1.0); }
QColor WindowOverlayView::pink() { return platform::ui::calibratedRGB(1.0, 0.3, 0.85); }

QPointF WindowOverlayView::pictureAt(QPointF widget) const { return {widget.x(), height() - widget.y()}; }
QPointF WindowOverlayView::widgetAt(QPointF picture) const { return {picture.x(), height() - picture.y()}; }

// A drag under way goes on: its next step edits the new settings but still measures from the shape
// kept at the press.
void WindowOverlayView::setSettings(const WindowSettings& settings)
{
    m_settings = settings;
    update();
    // The handles may have moved under a pointer that stays put.
    if (underMouse()) {
        const QPointF at = mapFromGlobal(QCursor::pos().toPointF());
        updateCursor(pictureAt(at), at);
    }
}

// An unset passThrough counts as false; a set one that returns true gives up even presses on the
// handles.
bool WindowOverlayView::passesThrough(QPointF picture) const
{
    return (passThrough && passThrough()) || !takesPress(m_settings, picture, pictureSize());
}

QWidget* WindowOverlayView::viewBeneath(QPointF widget)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return nullptr;
    // Makes childAt skip this view, which would otherwise be found itself. It must be switched off
    // again straight after, or the view would get no more mouse events.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* beneath = parent->childAt(mapToParent(widget).toPoint());
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return beneath;
}

void WindowOverlayView::forward(QMouseEvent* event, QWidget* target)
{
    // The copy needs the position in the target's own coordinates; the global one stays as it is.
    // sendEvent returns after delivery, so the copy may live on the stack.
    const QPointF at = target->mapFromGlobal(event->globalPosition());
    QMouseEvent copy(event->type(), at, event->scenePosition(), event->globalPosition(), event->button(),
                     event->buttons(), event->modifiers());
    QApplication::sendEvent(target, &copy);
}

void WindowOverlayView::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = pictureAt(event->position());
    if (passesThrough(p)) {
        // Kept until the release, so a drag begun in the widget beneath stays with it even when
        // the pointer crosses a shape.
        m_forwarded = viewBeneath(event->position());
        if (m_forwarded)
            forward(event, m_forwarded);
        else
            event->ignore();
        return;
    }
    pressShape(p, event->modifiers());
}

void WindowOverlayView::pressShape(QPointF p, Qt::KeyboardModifiers modifiers)
{
    const QSizeF size = pictureSize();
    const std::optional<std::pair<int, Grip>> found = gripAt(m_settings, p, size);
    // Selecting another shape starts no drag; moving it takes a second press. The change is
    // reported as finished at once, since the release then has nothing to report.
    if (!found) {
        if (const std::optional<int> other = shapeAt(m_settings, p, size)) {
            m_settings.selected = *other;
            update();
            if (changed)
                changed(m_settings, true);
        }
        return;
    }
    Grip grip = found->second;
    // A reference into m_settings: after store it shows the edited shape.
    const PowerWindow& shape = m_settings.windows[size_t(found->first)];
    // Alt on a point removes it (no drag follows); a point just inserted on the outline is dragged.
    if (grip.kind == Grip::Kind::point && (modifiers & Qt::AltModifier)) {
        if (const std::optional<PowerWindow> fewer = removePoint(shape, grip.index))
            store(*fewer, true);
        return;
    }
    if (grip.kind == Grip::Kind::move)
        if (const std::optional<int> edge = segment(shape, p, size))
            if (const std::optional<PowerWindow> more = insertPoint(shape, *edge, p, size)) {
                // Unfinished, because the drag that follows ends with a finished report even if
                // the pointer never moves.
                store(*more, false);
                // insertPoint puts the new point right after *edge, so its index is one higher and
                // the drag carries that point instead of the whole shape.
                grip = {Grip::Kind::point, *edge + 1};
            }
    m_drag = Drag{grip, p, m_settings.windows[size_t(found->first)]};
}

// Needs a valid selection, as the index is not checked here; the callers have it from gripAt or
// editable.
void WindowOverlayView::store(const PowerWindow& shape, bool finished)
{
    m_settings.windows[size_t(*m_settings.selected)] = shape;
    update();
    if (changed)
        changed(m_settings, finished);
}

void WindowOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_forwarded) {
        forward(event, m_forwarded);
        return;
    }
    const QPointF p = pictureAt(event->position());
    if (!m_drag) {
        updateCursor(p, event->position());
        return;
    }
    // Looked up anew at each move, since setSettings may have switched the shape off or dropped
    // the selection during the drag; such moves do nothing.
    const PowerWindow* current = editable(m_settings);
    if (!current)
        return;
    // Read at every move, so pressing or letting go of shift takes effect within the same drag.
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (const std::optional<PowerWindow> next = dragged(*m_drag, *current, p, shift, pictureSize()))
        store(*next, false);
}

void WindowOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_forwarded) {
        forward(event, m_forwarded);
        m_forwarded = nullptr;
        return;
    }
    if (!m_drag)
        return;
    // Cleared before the callback, so that code it runs finds no drag in progress.
    m_drag.reset();
    if (changed)
        changed(m_settings, true);
}

void WindowOverlayView::updateCursor(QPointF picture, QPointF widget)
{
    if (!(passThrough && passThrough()))
        for (const CursorArea& area : cursorAreas(m_settings, pictureSize()))
            if (area.rect.contains(picture)) {
                setCursor(area.openHand ? Qt::OpenHandCursor : Qt::CrossCursor);
                return;
            }
    // Elsewhere the pointer shows what the picture beneath shows (the eyedropper while picking).
    const QWidget* beneath = viewBeneath(widget);
    // With nothing beneath, the default arrow replaces a handle cursor left from before.
    setCursor(beneath ? beneath->cursor() : QCursor());
}

void WindowOverlayView::paintEvent(QPaintEvent*)
{
    const PowerWindow* w = editable(m_settings);
    if (!w)
        return;
    const QSizeF size = pictureSize();
    const auto map = [this](QPointF p) { return widgetAt(p); };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const Half h = half(*w, size);
    const std::array<double, 4> feathers{feather(*w, 0), feather(*w, 1), feather(*w, 2), feather(*w, 3)};
    const QPen featherPen(calibratedWhite(1, 0.55), 0.8);
    if (w->kind == WindowKind::linear || w->kind == WindowKind::circle) {
        const Path grown = path(*w, feathers, size);
        shadowedStroke(painter, painterPath(grown.points, grown.closed, map), featherPen);
    } else if (w->kind == WindowKind::gradient) {
        QPen dashed = featherPen;
        // Qt counts dashes in pen widths: divided by 0.8, the featherPen's dashes come out 4
        // points long and its gaps 3.
        dashed.setDashPattern({4 / 0.8, 3 / 0.8});
        // One line to either side of the centre line, at the distance where the extent handle
        // stands and inside() stops. A gradient's path reads only the top outset, so the signed
        // distance goes there.
        for (const double y : {h.y + feathers[0], -(h.y + feathers[0])}) {
            const Path line = path(*w, {y, 0, 0, 0}, size);
            shadowedStroke(painter, painterPath(line.points, false, map), dashed);
        }
    }
    const Path outline = path(*w, {0, 0, 0, 0}, size);
    shadowedStroke(painter, painterPath(outline.points, outline.closed, map), QPen(Qt::white, 1.4));
    // The faint polygon through the control points shows which point pulls which part of the
    // curve.
    if (w->kind == WindowKind::curve)
        shadowedStroke(painter, painterPath(controlPoints(*w, size), true, map), QPen(calibratedWhite(1, 0.3), 0.6));
    // Drawn before the handles and the centre dot, which then cover its ends.
    QPainterPath arm;
    arm.moveTo(widgetAt(centre(*w, size)));
    arm.lineTo(widgetAt(rotateHandle(*w, size)));
    shadowedStroke(painter, arm, QPen(Qt::white, 1.4));

    for (const Handle& handle : handles(*w, size)) {
        painter.setPen(QPen(handleColor(handle.grip.kind), 1.6));
        painter.setBrush(Qt::white);
        painter.drawEllipse(widgetAt(handle.at), kHandleRadius, kHandleRadius);
    }
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.6f));
    painter.drawEllipse(widgetAt(centre(*w, size)), kCentreRadius, kCentreRadius);
}
