/*
 * Lays out a picture viewport with its overlays and a scrubber, and keeps them in step with the
 * zoom and the widget's size. Changes of size, zoom or parent end in layoutPicture(), which
 * derives one rectangle from the fitted picture and the zoom and frames the picture and its
 * overlays with it. The viewport can be lent to another widget: its parent alone tells whether it
 * is detached, and an event filter then follows that container's size.
 */
#include "app/preview/PreviewTransportView.hpp"

#include <QEvent>
#include <QWindow>

#include "app/preview/PlayerGeometry.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

namespace {

constexpr double kNoteSize = 12;

QWidget* blackViewport()
{
    auto* viewport = new QWidget;
    viewport->setAutoFillBackground(true);
    QPalette palette = viewport->palette();
    palette.setColor(QPalette::Window, Qt::black);
    viewport->setPalette(palette);
    return viewport;
}

QLabel* makeNote()
{
    auto* note = new QLabel("The video is in its own window");
    note->setFont(platform::ui::systemFont(kNoteSize));
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, platform::ui::secondaryLabelColor());
    note->setPalette(palette);
    return note;
}

} // namespace

// A wipe or shape editor not given is replaced by an empty widget, so the layout needs no null
// checks; the picture view and the scrubber are used as given and must not be null. Each widget
// gets a parent here, through which Qt deletes it.
PreviewTransportView::PreviewTransportView(PlayerImageView* imageView, QWidget* scrubber, QWidget* wipe,
                                           QWidget* windowOverlay)
    : m_imageView(imageView), m_viewport(blackViewport()), m_safeZones(new SafeZoneView),
      m_wipe(wipe ? wipe : new QWidget), m_windowOverlay(windowOverlay ? windowOverlay : new QWidget),
      m_zoneLegend(new ZoneLegendView), m_scrubber(scrubber), m_detachedNote(makeNote())
{
    m_viewport->setParent(this);
    m_imageView->setParent(m_viewport);
    // Bottom to top: picture, wipe, safe zones, shape editor, legend.
    for (QWidget* overlay :
         {m_wipe, static_cast<QWidget*>(m_safeZones), m_windowOverlay, static_cast<QWidget*>(m_zoneLegend)}) {
        overlay->setParent(m_viewport);
        overlay->hide();
    }
    m_detachedNote->setParent(this);
    m_detachedNote->hide();
    m_scrubber->setParent(this);
}

void PreviewTransportView::setZoom(double zoom)
{
    m_zoom = zoom;
    layoutPicture();
    // Told after the layout, so a listener finds the picture already placed.
    if (onZoom)
        onZoom();
}

void PreviewTransportView::setSourcePixels(std::optional<QSizeF> pixels)
{
    m_sourcePixels = pixels;
    if (onZoom)
        onZoom();
}

// Asks this widget's window first, then the viewport's, which is a different one while detached in
// another window. A window has no handle until its native window exists, hence the fixed scale at
// the end.
double PreviewTransportView::backingScale() const
{
    for (const QWidget* view : {static_cast<const QWidget*>(this), static_cast<const QWidget*>(m_viewport)})
        if (const QWindow* shown = view->window()->windowHandle())
            return shown->devicePixelRatio();
    return player::windowlessScale;
}

QRectF PreviewTransportView::fitRect() const
{
    return player::fitRect(QRectF(m_viewport->rect()), QSizeF(m_imageView->image().size()));
}

std::optional<double> PreviewTransportView::percent() const
{
    return player::percent(fitRect().width(), m_zoom, m_sourcePixels, backingScale());
}

void PreviewTransportView::zoomToPercent(double percent)
{
    // The inverse of percent(), from the same fitted width, source size and scale. With no answer
    // the zoom stays as it was and onZoom is not told.
    const auto zoom = player::zoomForPercent(percent, fitRect().width(), m_sourcePixels, backingScale());
    if (!zoom)
        return;
    m_zoom = *zoom;
    layoutPicture();
    if (onZoom)
        onZoom();
}

void PreviewTransportView::layoutPicture()
{
    // Rounded once, so the picture and its overlays share the same whole-pixel frame and cannot
    // drift apart by a pixel.
    const QRect picture = player::pictureRect(fitRect(), m_zoom).toRect();
    for (QWidget* framed :
         {static_cast<QWidget*>(m_imageView), m_wipe, static_cast<QWidget*>(m_safeZones), m_windowOverlay})
        framed->setGeometry(picture);
    // Asked for explicitly, since Qt repaints nothing when a geometry stays the same.
    m_safeZones->update();
    m_windowOverlay->update();
    m_zoneLegend->setGeometry(player::legendRect(QRectF(picture), QRectF(m_viewport->rect())).toRect());
    m_zoneLegend->update();
}

bool PreviewTransportView::isDetached() const { return m_viewport->parentWidget() != this; }

void PreviewTransportView::detach(QWidget* container)
{
    m_viewport->setParent(container);
    m_viewport->setGeometry(container->rect());
    // setParent() hides a widget, so it must be shown again here and in reattach().
    m_viewport->show();
    // The viewport follows the container's size while it lives there.
    m_container = container;
    container->installEventFilter(this);
    m_detachedNote->show();
    layoutPicture();
}

void PreviewTransportView::reattach()
{
    // The pointer turns null by itself when the container is destroyed, and then there is no
    // filter to remove.
    if (m_container)
        m_container->removeEventFilter(this);
    m_container = nullptr;
    m_viewport->setParent(this);
    // A newly added child lies above its siblings; lowering it puts the note and the scrubber back
    // on top.
    m_viewport->lower();
    m_viewport->show();
    m_detachedNote->hide();
    layoutViews();
}

bool PreviewTransportView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container && event->type() == QEvent::Resize && isDetached()) {
        m_viewport->setGeometry(m_container->rect());
        layoutPicture();
    }
    // The resize is only observed here; the container still receives it.
    return QWidget::eventFilter(watched, event);
}

void PreviewTransportView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutViews();
}

void PreviewTransportView::layoutViews()
{
    // While detached the viewport takes its geometry from the container, so only the note and the
    // scrubber are placed from this widget's size.
    const QRectF area = player::pictureArea(size());
    if (!isDetached())
        m_viewport->setGeometry(area.toRect());
    m_detachedNote->adjustSize();
    // Centres the note at its text's size: a 200 x 20 note in an area centred on (400, 225) goes
    // to (300, 215).
    QRectF note(QPointF(), QSizeF(m_detachedNote->size()));
    note.moveCenter(area.center());
    m_detachedNote->move(note.topLeft().toPoint());
    m_scrubber->setGeometry(player::scrubberRect(size()).toRect());
    layoutPicture();
}
