/*
 * Shows an icon and a title and turns mouse events into closures or a drag. A left press on an
 * available row records its position, a later move may turn that into a drag, and a release or
 * double-click forgets it. The icon is made again from the stored image whenever the lit state is
 * set, so the tint follows it.
 */
#include "app/library/LibraryRow.hpp"

#include <QDrag>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/controls/ElidedLabel.hpp"
#include "app/controls/SharedUI.hpp"
#include "app/flow/FlowMime.hpp"
#include "app/library/StillCard.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

constexpr QSize kIconBox{26, 24};
constexpr int kIconSide = 17;
constexpr double kIconWhite = 0.85;
constexpr double kTitleWhite = 0.86;
constexpr double kTitleSize = 13;
constexpr int kSpacing = 10;
constexpr int kInset = 8;
constexpr double kHoverRadius = 5;
constexpr double kHoverAlpha = 0.06;

} // namespace

LibraryRow::LibraryRow(const QString& title, std::optional<QImage> image, QString payload, bool available,
                       QWidget* parent)
    : QWidget(parent), m_payload(std::move(payload)), m_available(available), m_image(std::move(image)),
      m_icon(new QLabel), m_title(new ElidedLabel(title, Qt::ElideRight))
{
    m_icon->setFixedSize(kIconBox);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title->setFont(platform::ui::systemFont(kTitleSize));
    // A long title ends in an ellipsis inside a narrow panel rather than widening the panel.
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText,
                     available ? platform::ui::calibratedWhite(kTitleWhite) : platform::ui::tertiaryLabelColor());
    m_title->setPalette(palette);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInset, 0, kInset, 0);
    layout->setSpacing(kSpacing);
    // The layout makes both labels children of the row, which then deletes them.
    layout->addWidget(m_icon);
    layout->addWidget(m_title, 1);
    setFixedHeight(rowHeight);
    setToolTip(available ? "Double-click to open " + title + " on the selected flow, or drag it onto a flow"
                         : title + ": not in Quorin Pro yet");
    setAccessibleName(title);
    // An unavailable row stays enabled as a widget; the mouse handlers check m_available
    // themselves.
    setEnabled(true);
    updateIcon();
}

void LibraryRow::setIndent(double indent)
{
    m_indent = indent;
    QMargins margins = layout()->contentsMargins();
    // Computed from the fixed inset and not from the current margin, so repeated calls do not add
    // up: an indent of 16 gives 24 each time.
    margins.setLeft(int(indent) + kInset);
    layout()->setContentsMargins(margins);
}

void LibraryRow::setLit(bool lit)
{
    m_lit = lit;
    updateIcon();
}

QColor LibraryRow::iconTint() const { return m_lit ? accent() : platform::ui::calibratedWhite(kIconWhite); }

QImage LibraryRow::iconPicture(const QImage& image)
{
    // Scaled down only: a symbol keeps the size it was made at, a larger picture fits the icon's box.
    const double ratio = image.devicePixelRatio();
    // The size in points, which is what counts against the box: 40 x 20 pixels at ratio 2 show as
    // 20 x 10.
    const QSizeF shown = QSizeF(image.size()) / ratio;
    if (shown.width() <= kIconSide && shown.height() <= kIconSide)
        return image;
    // The box in pixels. The 40 x 20 picture at ratio 2 gets a side of 34 and becomes 34 x 17
    // pixels, shown 17 points wide once the ratio is set again.
    const int side = int(std::lround(kIconSide * ratio));
    QImage fitted = image.scaled(QSize(side, side), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(ratio);
    return fitted;
}

void LibraryRow::updateIcon()
{
    if (!m_image || m_image->isNull()) {
        m_icon->clear();
        return;
    }
    // Tinted from the untouched m_image each time, so a new colour replaces the old one instead of
    // mixing with it.
    m_icon->setPixmap(QPixmap::fromImage(platform::ui::tinted(iconPicture(*m_image), iconTint())));
}

std::unique_ptr<QMimeData> LibraryRow::dragData() const { return flow_mime::toolData(m_payload); }

void LibraryRow::paintEvent(QPaintEvent*)
{
    if (!m_hovering)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kHoverRadius, kHoverRadius);
    painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, kHoverAlpha));
}

void LibraryRow::enterEvent(QEnterEvent*)
{
    // An unavailable row never counts as hovered, so paintEvent draws nothing for it.
    m_hovering = m_available;
    update();
    if (m_available && hover)
        hover(true);
}

void LibraryRow::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
    if (hover)
        hover(false);
}

void LibraryRow::mousePressEvent(QMouseEvent* event)
{
    if (!m_available || event->button() != Qt::LeftButton)
        return;
    // The only place that sets m_press, so a drag can start only from a left press on an available
    // row.
    m_press = event->position();
}

void LibraryRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double-click here and not to mousePressEvent, so moving on
    // with the button held starts no drag.
    m_press.reset();
    if (m_available && event->button() == Qt::LeftButton && open)
        open();
}

void LibraryRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_press || !(event->buttons() & Qt::LeftButton) || !StillCard::startsDrag(*m_press, event->position()))
        return;
    // Cleared before exec, which blocks until the drag ends, so further moves cannot start a
    // second drag from the same press.
    m_press.reset();
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, hence the release().
    drag->setMimeData(dragData().release());
    drag->setPixmap(grab());
    drag->exec(Qt::CopyAction);
}

void LibraryRow::mouseReleaseEvent(QMouseEvent*) { m_press.reset(); }
