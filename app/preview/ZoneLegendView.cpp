/*
 * Paints the legend directly: setZones stores the rows and requests a repaint, and paintEvent
 * draws them from that stored list. Font size, row rectangles and the black or white text choice
 * come from the player helpers, so the layout follows the widget's current height and row count.
 */
#include "app/preview/ZoneLegendView.hpp"

#include <QPainter>

#include "app/preview/PlayerGeometry.hpp"
#include "platform/ui/Fonts.hpp"

namespace {
constexpr double kTextInset = 6;
constexpr double kRangeOpacity = 0.8;
} // namespace

ZoneLegendView::ZoneLegendView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ZoneLegendView::setZones(std::vector<LegendZone> zones)
{
    m_zones = std::move(zones);
    setHidden(m_zones.empty());
    update();
}

void ZoneLegendView::paintEvent(QPaintEvent*)
{
    if (m_zones.empty())
        return;
    QPainter painter(this);
    const int count = int(m_zones.size());
    const double size = player::legendRows(height(), count).fontSize;
    QFont nameFont = platform::ui::systemFont(size);
    nameFont.setWeight(QFont::DemiBold);
    const QFont rangeFont = platform::ui::monospacedDigitFont(size - 1);
    const double nameHeight = QFontMetricsF(nameFont).height();
    const double rangeHeight = QFontMetricsF(rangeFont).height();
    for (int i = 0; i < count; ++i) {
        const LegendZone& zone = m_zones[std::size_t(i)];
        const QRectF row = player::legendRow(QRectF(rect()), count, i);
        painter.fillRect(row, zone.color);
        QColor text = player::legendTextIsBlack(zone.color) ? Qt::black : Qt::white;
        // Centres name and range as one block: with a row centre at 50 and heights of 16 and 14,
        // the name starts at 35 and the range at 51.
        const double top = row.center().y() - (nameHeight + rangeHeight) / 2;
        painter.setFont(nameFont);
        painter.setPen(text);
        painter.drawText(QRectF(row.left() + kTextInset, top, row.width() - kTextInset, nameHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, zone.name);
        // Fades the range only after the name is drawn; text is made anew for each row, so the
        // next name is opaque again.
        text.setAlphaF(kRangeOpacity);
        painter.setFont(rangeFont);
        painter.setPen(text);
        painter.drawText(QRectF(row.left() + kTextInset, top + nameHeight, row.width() - kTextInset, rangeHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, zone.range);
    }
}
