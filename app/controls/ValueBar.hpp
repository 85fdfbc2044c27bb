#pragma once
// The thin gradient bar under a number field, with a white marker at the value's place. It shows
// and never takes input.

#include <QWidget>

class ValueBar : public QWidget {
public:
    enum class Style { luminance, rainbow, temperature, tint };

    explicit ValueBar(QWidget* parent = nullptr);

    Style style() const { return m_style; }
    void setStyle(Style style);
    // The marker's place, read as 0...1; values outside are clamped, a value that is not a number is 0.
    double fraction() const { return m_fraction; }
    void setFraction(double fraction);

    // The marker's rectangle in a bar of the given bounds.
    static QRectF markerRect(const QRectF& bounds, double fraction);
    // The gradient colours of a style, left to right, evenly spaced.
    static std::vector<QColor> colors(Style style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style = Style::luminance;
    double m_fraction = 0.5;
};
