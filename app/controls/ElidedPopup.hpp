#pragma once
// A pop-up button that gives way in a narrow column: its chosen title is shortened with an ellipsis
// to the width it has, and it may be made as narrow as a few characters. It asks for its whole
// width when there is room.

#include <QComboBox>

class ElidedPopup : public QComboBox {
public:
    explicit ElidedPopup(QWidget* parent = nullptr);

    // The title as drawn at the button's width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect titleRect() const;
};
