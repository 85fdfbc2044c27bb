#pragma once
// A pull-down of the small control size: its title with a small arrow after it, on the button's
// bevel (none when flat), and its menu under it on a press. Narrower than the platform's push
// buttons, which keep a width for dialog titles.

#include <QPushButton>

class PullDownButton : public QPushButton {
public:
    explicit PullDownButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Room on either side of the title and between the title and the arrow, and the arrow's width.
    static constexpr int kPadding = 3;
    static constexpr int kArrowGap = 2;
    static constexpr int kArrowWidth = 5;

protected:
    void paintEvent(QPaintEvent* event) override;
};
