/*
 * Draws a label's text cut to its contents rectangle, and bases its minimum width on a chosen
 * string instead of the full text.
 */
#include "app/controls/ElidedLabel.hpp"

#include <QPainter>
#include <QStyle>

namespace elided {

int leastWidth(const QFontMetrics& metrics)
{
    return 2 * metrics.averageCharWidth() + metrics.horizontalAdvance(QString::fromUtf8("\u2026"));
}

} // namespace elided

ElidedLabel::ElidedLabel(QString text, Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), m_mode(mode)
{
    // Keeps markup from being measured as rich text, since paintEvent() draws the characters as
    // they are.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setText(text);
}

void ElidedLabel::setLeast(const QString& least)
{
    m_least = least;
    // The minimum width depends on m_least, so the layout must be told to ask again.
    updateGeometry();
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(text(), m_mode, contentsRect().width()); }

QSize ElidedLabel::minimumSizeHint() const
{
    const int least = m_least.isEmpty() ? 0 : fontMetrics().horizontalAdvance(m_least);
    const QMargins margins = contentsMargins();
    // The text is drawn inside the margins, so they are added to keep all of m_least visible.
    return {least + margins.left() + margins.right(), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
