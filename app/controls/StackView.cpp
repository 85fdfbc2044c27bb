/*
 * Wraps a single QBoxLayout that itself holds the direction and the spacing, so the getters read
 * them back from it and no second copy can drift.
 */
#include "app/controls/StackView.hpp"

#include <cmath>

StackView::StackView(QWidget* parent) : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

bool StackView::isVertical() const { return m_layout->direction() == QBoxLayout::TopToBottom; }

Qt::Alignment StackView::itemAlignment() const { return isVertical() ? Qt::AlignLeft : Qt::AlignVCenter; }

void StackView::setVertical(bool vertical)
{
    m_layout->setDirection(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Items keep the alignment they were added with, so a change of direction must set it again;
    // spacers have no widget and are skipped.
    for (int i = 0; i < m_layout->count(); ++i)
        if (QWidget* widget = m_layout->itemAt(i)->widget())
            m_layout->setAlignment(widget, itemAlignment());
}

double StackView::spacing() const { return m_layout->spacing(); }

void StackView::setSpacing(double spacing) { m_layout->setSpacing(int(std::lround(spacing))); }

void StackView::addView(QWidget* view) { m_layout->addWidget(view, 0, itemAlignment()); }

void StackView::addFlexibleSpace() { m_layout->addStretch(1); }

void StackView::setCustomSpacing(double spacing, QWidget* view)
{
    const int index = m_layout->indexOf(view);
    if (index < 0)
        return;
    // The layout's spacing still applies around the spacer: take it off the custom gap.
    const int extra = int(std::lround(spacing)) - m_layout->spacing();
    // With a stack spacing of 12, a custom gap of 20 inserts a spacer of 8. It isn't updated
    // later, so setSpacing has to come first.
    m_layout->insertSpacing(index + 1, extra);
}
