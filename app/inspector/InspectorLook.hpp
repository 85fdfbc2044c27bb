#pragma once
// The inspector's small looks: filled rounded panels, text colours, value fields, and stacks whose
// items take their whole width.

#include <QColor>
#include <QWidget>

class ScrubField;
class StackView;

namespace inspector_look {

// Row labels of the inspector: white 0.62.
inline constexpr double kLabelWhite = 0.62;

// A plain view that paints itself in one colour with rounded corners.
class RoundedPanel : public QWidget {
public:
    RoundedPanel(const QColor& color, double radius, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    double m_radius;
};

// Makes a plain view paint the colour behind its content, with rounded corners.
void paintBackground(QWidget* view, const QColor& color, double radius);
void setTextColor(QWidget* view, const QColor& color);
// Right-aligned monospaced digits of 11 points, no bezel, on white 0.045, `width` points wide.
void styleValueField(ScrubField* field, int width);
// A line [caption, flexible space, control], centred vertically.
StackView* captionLine(QWidget* caption, QWidget* control, double spacing = 6);
// Every item of the stack as wide (vertical) or as high (horizontal) as the stack.
void fillWidth(StackView* stack);

} // namespace inspector_look
