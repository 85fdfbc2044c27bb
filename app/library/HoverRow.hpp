#pragma once
// A row of the groups list: its content inset from the leading edge, a rounded white wash while
// selected or hovered, and a click anywhere outside its controls.

#include <QWidget>
#include <functional>

class HoverRow : public QWidget {
public:
    HoverRow(QWidget* content, bool selected, double height, double leading, QWidget* parent = nullptr);

    std::function<void()> onClick;
    bool selected() const { return m_selected; }
    bool hovering() const { return m_hovering; }
    // The wash's alpha for a state; 0 draws nothing.
    static double fillAlpha(bool selected, bool hovering);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const bool m_selected;
    bool m_hovering = false;
};
