/*
 * Accepts a drag that offers one of the timeline types and passes its bytes to the callback.
 * Entering decides by the offered formats alone, without reading data; the drop then reads them in
 * the order of TimelineTypes() and takes the first that is not empty. The highlighted flag links
 * the drag handlers to painting.
 */
#include "extension/MirandelDropView.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include "extension/LabelColors.hpp"
#include "extension/TimelineTypes.hpp"

namespace extension {
namespace {

constexpr double kInset = 2.0;
constexpr double kCornerRadius = 10.0;
constexpr double kLineWidth = 1.5;
constexpr double kDashOn = 6.0;
constexpr double kDashOff = 4.0;
constexpr int kFontPixels = 13;
const char* const kInstruction = "Drag the project here\nfrom the Final Cut browser";

bool offersTimeline(const QMimeData* data)
{
    if (!data)
        return false;
    for (const QString& type : TimelineTypes())
        if (data->hasFormat(type))
            return true;
    return false;
}

// With a 1.5 pixel line, 6 on and 4 off become 4 and about 2.67 line widths. Flat caps keep the
// dashes from growing into the gaps.
QPen framePen(const QColor& color)
{
    QPen pen(color, kLineWidth, Qt::SolidLine, Qt::FlatCap);
    // Qt measures dashes in line widths.
    pen.setDashPattern({kDashOn / kLineWidth, kDashOff / kLineWidth});
    pen.setDashOffset(0);
    return pen;
}

} // namespace

MirandelDropView::MirandelDropView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

void MirandelDropView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void MirandelDropView::dragEnterEvent(QDragEnterEvent* event)
{
    setHighlighted(offersTimeline(event->mimeData()));
    if (m_highlighted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MirandelDropView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setHighlighted(false);
    event->accept();
}

void MirandelDropView::dropEvent(QDropEvent* event)
{
    if (event->mimeData() && performDrop(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool MirandelDropView::performDrop(const QMimeData& data)
{
    // Qt sends no leave event after a drop, so the frame has to be unlit here.
    setHighlighted(false);
    for (const QString& type : TimelineTypes()) {
        const QByteArray bytes = data.data(type);
        // A type may be offered and still deliver no bytes; the next one in order is tried then.
        if (bytes.isEmpty())
            continue;
        if (m_dropped)
            m_dropped(bytes);
        return true;
    }
    return false;
}

void MirandelDropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on its path, so without the inset its outer half would be cut off at
    // the widget's edge.
    const QRectF inset = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);

    QPainterPath frame;
    frame.addRoundedRect(inset, kCornerRadius, kCornerRadius);
    painter.setPen(framePen(m_highlighted ? palette().color(QPalette::Highlight) : tertiaryLabelColor(palette())));
    painter.drawPath(frame);

    QFont font = this->font();
    font.setPixelSize(kFontPixels);
    painter.setFont(font);
    painter.setPen(secondaryLabelColor(palette()));
    const QString text = QString::fromUtf8(kInstruction);
    // Measured first because the text is centred vertically by hand: in a view 150 high the inset
    // height is 146, and text 32 high starts at 2 + 73 - 16 = 59.
    const QRectF measured = painter.boundingRect(QRectF(QPointF(0, 0), inset.size()), Qt::AlignHCenter, text);
    const QRectF place(inset.left(), inset.top() + inset.height() / 2 - measured.height() / 2, inset.width(),
                       measured.height());
    painter.drawText(place, Qt::AlignHCenter, text);
}

} // namespace extension
