#include "app/library/ClipContainerBox.hpp"

#include <QPainter>

#include "app/controls/StackView.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

ClipContainerBox::ClipContainerBox(const QString& text, std::vector<ClipCard*> cards, QWidget* parent)
    : QWidget(parent), m_cards(std::move(cards))
{
    auto* row = new StackView(this);
    row->setSpacing(cardSpacing);
    for (ClipCard* card : m_cards)
        row->addView(card);
    const int count = int(m_cards.size());
    const int rowWidth = count * ClipCard::cardSize.width() + std::max(0, count - 1) * cardSpacing;
    const int height = header + ClipCard::cardSize.height() + margin;
    setFixedSize(rowWidth + 2 * side, height);
    row->setGeometry(side, header, rowWidth, ClipCard::cardSize.height());

    title = new QLabel(this);
    title->setFont(platform::ui::systemFont(12));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, platform::ui::secondaryLabelColor());
    title->setPalette(palette);
    title->setToolTip(text);
    const int titleWidth = width() - 12 - 8;
    title->setGeometry(12, 5, titleWidth, 16);
    title->setText(title->fontMetrics().elidedText(text, Qt::ElideRight, titleWidth));
    setAccessibleName(text);
}

void ClipContainerBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(platform::ui::calibratedWhite(0.16));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}
