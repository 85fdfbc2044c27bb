#pragma once
// The frame of a side-panel list: a dark rounded panel with the list on top and a grey hint line
// at its foot.

#include <QLabel>
#include <QWidget>

class HintedPanel : public QWidget {
public:
    // The list's distance from the top: 10 for the narrow inset of 6, else 14.
    static int topInset(double inset);

    HintedPanel(QWidget* view, QLabel* hint, double inset, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
