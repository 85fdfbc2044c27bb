#pragma once
// A column of small buttons of which one is selected, like a vertical segmented control. Picking a
// button selects it, restyles them all and then calls `action`; setting the selection from code only
// restyles. Subclasses give the buttons their looks.

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class SegmentColumn : public QWidget {
public:
    int selectedSegment() const { return m_selected; }
    void setSelectedSegment(int index);
    void setToolTip(const QString& text, int segment);
    const std::vector<QPushButton*>& buttons() const { return m_buttons; }

    // Called after a pick; the host reads selectedSegment().
    std::function<void()> action;

protected:
    SegmentColumn(int selected, QWidget* parent);
    QPushButton* addButton(const QString& title, int width, const QString& accessibleName);
    // Restyles the buttons after every change of the selection.
    virtual void restyle() = 0;
    // A button's looks: background, title colour, title size in points and weight (CSS, 100...900).
    static void style(QPushButton* button, const QColor& background, const QColor& text, int size, int weight);

private:
    void pick(int index);

    int m_selected;
    std::vector<QPushButton*> m_buttons;
};
