/*
 * Keeps the full text apart from the shown one and cuts it afresh on every resize, so words come
 * back when the label widens.
 */
#include "app/library/ElidedLabel.hpp"

ElidedLabel::ElidedLabel(QString text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent), m_full(std::move(text)), m_mode(mode)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setText(m_full);
}

// Zero width lets a layout squeeze the label narrower than its current text.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() { setText(fontMetrics().elidedText(m_full, m_mode, width())); }
