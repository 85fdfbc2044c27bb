#pragma once
// The rounded frame around the cards of clips taken from one compound or multicam clip, titled
// with the container. The cards lie over it in the strip, which places them (ClipStripLayout).

#include <QLabel>
#include <QWidget>

class ClipContainerBox : public QWidget {
public:
    static constexpr int side = 8;
    static constexpr int header = 27;
    static constexpr int margin = 5;
    static constexpr int cardSpacing = 18;

    // A box for a row of `cards` cards: 16 wider than the row, 154 high.
    ClipContainerBox(const QString& title, int cards, QWidget* parent = nullptr);

    QLabel* title;

protected:
    void paintEvent(QPaintEvent* event) override;
};
