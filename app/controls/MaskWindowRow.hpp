#pragma once
// One row of the shape-mask panel's list: the shape's kind symbol and name, its Highlight and Invert
// toggles, the on/off eye and the delete button. A click elsewhere on the row selects the shape.
// The row only reports, by its index, through the closures its panel gives it.

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "app/controls/MaskWindowEditing.hpp"
#include "app/controls/MatteToggle.hpp"

class MaskWindowRow : public QWidget {
public:
    MaskWindowRow(int index, QWidget* parent = nullptr);

    int index() const { return m_index; }
    // Shows the shape as the selected one or not.
    void present(const PowerWindow& w, const QString& name, bool selected);
    bool isSelected() const { return m_selected; }

    QLabel* nameLabel() const { return m_name; }
    QLabel* shapeImage() const { return m_shape; }
    MatteToggle* highlight() const { return m_highlight; }
    MatteToggle* invert() const { return m_invert; }
    QPushButton* eye() const { return m_eye; }
    QPushButton* trash() const { return m_trash; }

    std::function<void(int)> onSelect;
    std::function<void(int)> onRemove;
    std::function<void(int, mask_window::Toggle)> onToggle;

protected:
    void mousePressEvent(class QMouseEvent* event) override;
    void paintEvent(class QPaintEvent* event) override;

private:
    QPushButton* smallButton(const QString& tip, const QString& name);

    int m_index;
    bool m_selected = false;
    QLabel* m_shape;
    QLabel* m_name;
    MatteToggle* m_highlight;
    MatteToggle* m_invert;
    QPushButton* m_eye;
    QPushButton* m_trash;
};
