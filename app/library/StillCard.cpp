/*
 * Draws one still as a rounded card and turns mouse events into calls of the card's closures, each
 * of which may be unset. A left press selects the card and remembers the point in m_press; a move
 * with the button held, far enough from that point, starts a drag, while a release or a
 * double-click forgets it. The card paints its own background and border; two child widgets paint
 * the picture and the name.
 */
#include "app/library/StillCard.hpp"

#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "app/controls/SharedUI.hpp"
#include "app/flow/FlowMime.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

namespace {

constexpr double kCornerRadius = 5;
constexpr double kBorderWidth = 1.5;
constexpr double kPictureRadius = 3;
constexpr int kFirstPictureHeight = 60;
constexpr double kNameSize = 11;
constexpr double kNameWhite = 0.88;
constexpr double kSelectedWhite = 0.17;
constexpr double kPlainWhite = 0.11;

// The picture scaled to fit, centred on black in a rounded, clipped frame.
class StillPicture : public QWidget {
public:
    explicit StillPicture(std::optional<QImage> image) : m_image(std::move(image)) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()), kPictureRadius, kPictureRadius);
        painter.fillPath(frame, Qt::black);
        if (!m_image || m_image->isNull())
            return;
        painter.setClipPath(frame);
        // A 160 x 90 picture in a 200 x 100 frame grows by 100/90 to about 178 x 100, leaving some
        // 11 black pixels at each side.
        const QSizeF fitted = QSizeF(m_image->size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF place(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(place, *m_image);
    }

private:
    std::optional<QImage> m_image;
};

// A label that cuts a long text at its tail rather than widening its card.
class TailLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The zero width lets a layout shrink the label below its text; the height stays the label's
    // own.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

} // namespace

const QString& StillCard::type() { return flow_mime::stillType; }

// m_still is declared before m_name and so is set first; the name has to be read from it, as the
// parameter has been moved from by then.
StillCard::StillCard(Still still, std::optional<QImage> image, QWidget* parent)
    : QWidget(parent), m_still(std::move(still)), m_picture(new StillPicture(std::move(image))),
      m_name(new TailLabel(QString::fromStdString(m_still.name)))
{
    m_name->setFont(platform::ui::systemFont(kNameSize));
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, platform::ui::calibratedWhite(kNameWhite));
    m_name->setPalette(palette);
    // Ignored leaves the text's width out of the layout, so a long name cannot widen the card.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_picture->setFixedHeight(kFirstPictureHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 6);
    layout->setSpacing(4);
    layout->addWidget(m_picture);
    auto* nameRow = new QVBoxLayout;
    nameRow->setContentsMargins(1, 0, 1, 0);
    nameRow->addWidget(m_name);
    layout->addLayout(nameRow);
    setToolTip(QString::fromStdString("Grabbed from " + m_still.clip +
                                      ". Hover to preview; double-click or drag onto the Flow Panel to apply."));
    setAccessibleName(QString::fromStdString(m_still.name));
}

void StillCard::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QColor StillCard::background() const
{
    return platform::ui::calibratedWhite(m_selected ? kSelectedWhite : kPlainWhite);
}

QColor StillCard::borderColor() const { return m_selected ? accent() : QColor(Qt::transparent); }

void StillCard::setPictureHeight(int height) { m_picture->setFixedHeight(height); }

void StillCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so pulling the outline in by half of 1.5 puts the border's
    // outer edge on the card's edge instead of cutting it off.
    const double inset = kBorderWidth / 2;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);
    painter.fillPath(outline, background());
    if (m_selected)
        painter.strokePath(outline, QPen(borderColor(), kBorderWidth));
}

void StillCard::enterEvent(QEnterEvent*)
{
    if (onHover)
        onHover(m_still);
}

void StillCard::leaveEvent(QEvent*)
{
    if (onHover)
        onHover(std::nullopt);
}

void StillCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (onSelect)
        onSelect(this);
    m_press = event->position();
}

void StillCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // No press point is kept, so moving on with the button held after a double-click starts no
    // drag.
    m_press.reset();
    if (onSelect)
        onSelect(this);
    if (onApply)
        onApply(m_still);
}

bool StillCard::startsDrag(QPointF press, QPointF now)
{
    // The straight-line distance counts: 2 right and 2 down is about 2.83 and no drag yet, while 3
    // right is one.
    return std::hypot(now.x() - press.x(), now.y() - press.y()) >= dragThreshold;
}

void StillCard::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_press || !(event->buttons() & Qt::LeftButton) || !startsDrag(*m_press, event->position()))
        return;
    // Forgotten before the drag, as the release that ends it may not reach this card; a later move
    // then cannot start a second drag from the old point.
    m_press.reset();
    startDrag();
}

void StillCard::mouseReleaseEvent(QMouseEvent*) { m_press.reset(); }

std::unique_ptr<QMimeData> StillCard::dragData() const
{
    auto data = std::make_unique<QMimeData>();
    data->setData(type(), QString::fromStdString(m_still.id.string()).toUtf8());
    return data;
}

void StillCard::startDrag()
{
    if (!window())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData().release());
    const QPixmap snapshot = grab();
    if (!snapshot.isNull())
        drag->setPixmap(snapshot);
    // The hover is ended before exec, which returns only once the drag is over.
    if (onHover)
        onHover(std::nullopt);
    drag->exec(Qt::CopyAction);
}

std::unique_ptr<QMenu> StillCard::contextMenu()
{
    // Selecting comes first, so the menu is built with this card already the selected one.
    if (onSelect)
        onSelect(this);
    return menuItems ? menuItems(m_still) : nullptr;
}

void StillCard::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu has to live until exec returns, which is when it closes; the unique_ptr then
    // deletes it. No menu and an empty one both show nothing.
    if (std::unique_ptr<QMenu> menu = contextMenu(); menu && !menu->isEmpty())
        menu->exec(event->globalPos());
}
