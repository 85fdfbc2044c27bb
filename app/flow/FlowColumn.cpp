/*
 * Stacks a card above its caption and converts their unmagnified measures to widget pixels. The
 * origin is only stored when set; the column moves at the next layOut, which the document calls
 * through placeColumn.
 */
#include "app/flow/FlowColumn.hpp"

#include "app/flow/FlowCard.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

FlowColumn::FlowColumn(FlowCard* card, const QString& caption, int index, QWidget* parent)
    : QWidget(parent), m_card(card), m_caption(new QLabel(caption, this)), m_index(index)
{
    setObjectName("flow");
    card->setParent(this);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The tooltip keeps the full caption, from which layOut shortens the shown text anew each
    // time.
    m_caption->setToolTip(caption);
    m_caption->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, platform::ui::labelColor());
    m_caption->setPalette(palette);
    layOut(1.0);
}

QRectF FlowColumn::frame() const { return {m_origin, QSizeF(cardWidth, cardHeight + spacing + captionHeight)}; }

QRectF FlowColumn::cardFrame() const { return {m_origin, QSizeF(cardWidth, cardHeight)}; }

void FlowColumn::layOut(double m)
{
    // At 1.5 the card becomes 126 x 69, the caption starts at 78 and the column is 102 high.
    const auto scaled = [m](double v) { return static_cast<int>(std::lround(v * m)); };
    m_card->setMagnification(m);
    m_card->setGeometry(0, 0, scaled(cardWidth), scaled(cardHeight));
    m_caption->setFont(platform::ui::systemFont(captionPoints * m));
    m_caption->setGeometry(0, scaled(cardHeight + spacing), scaled(cardWidth), scaled(captionHeight));
    const QFontMetrics metrics(m_caption->font());
    // Needs the caption's new font and width, so it follows both.
    m_caption->setText(metrics.elidedText(m_caption->toolTip(), Qt::ElideRight, m_caption->width()));
    setGeometry(scaled(m_origin.x()), scaled(m_origin.y()), scaled(cardWidth),
                scaled(cardHeight + spacing + captionHeight));
}
