#pragma once
// A row or column of views with a spacing, the alignment of its items across the stacking direction
// and custom spacings after single items.

#include <QBoxLayout>
#include <QWidget>

class StackView : public QWidget {
public:
    explicit StackView(QWidget* parent = nullptr);

    bool isVertical() const;
    // Vertical stacks align their items to the leading edge, horizontal ones centre them vertically.
    void setVertical(bool vertical);
    double spacing() const;
    void setSpacing(double spacing);
    void addView(QWidget* view);
    // A flexible gap that takes the room left over.
    void addFlexibleSpace();
    // The gap after `view`, in place of the stack's spacing.
    void setCustomSpacing(double spacing, QWidget* view);
    QBoxLayout* boxLayout() const { return m_layout; }

private:
    Qt::Alignment itemAlignment() const;

    QBoxLayout* m_layout;
};
