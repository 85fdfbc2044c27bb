#pragma once
// A check box whose title is shortened with an ellipsis when its column is narrower than the title;
// its box and the title's first characters always show.

#include <QCheckBox>

class ElidedCheckBox : public QCheckBox {
public:
    explicit ElidedCheckBox(const QString& title, QWidget* parent = nullptr);

    // The title as drawn at the box's width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect titleRect() const;
};
