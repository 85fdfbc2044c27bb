#pragma once
// A 16 x 16 point toggle drawn as a rounded square, filled with the accent colour when on. Its owner
// connects to `clicked` and sets the state from code without a report.

#include <QAbstractButton>

class SquareToggle : public QAbstractButton {
public:
    static constexpr int kSide = 16;

    explicit SquareToggle(QWidget* parent = nullptr);

    static QColor fill(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
};
