#pragma once
// The look of the grading sliders: a dark-to-light track that does not show the value, and a white
// pill knob with a soft shadow. Installed on a slider as its style.

#include <QProxyStyle>
#include <QSlider>

class MasterSliderCell : public QProxyStyle {
public:
    static constexpr double kDefaultKnobHeight = 13;

    explicit MasterSliderCell(double knobHeight = kDefaultKnobHeight);
    // Gives the slider this look; the style lives as long as the slider.
    static MasterSliderCell* install(QSlider* slider, double knobHeight = kDefaultKnobHeight);

    double knobHeight() const { return m_knobHeight; }

    // The knob's size inside the rectangle the slider gives it.
    static QRectF knobRect(const QRectF& knob, double knobHeight);
    // The track: 5 points high, centred on the slider's groove.
    static QRectF trackRect(const QRectF& groove);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;

private:
    void drawBar(QPainter* painter, const QRectF& groove) const;
    void drawKnob(QPainter* painter, const QRectF& knob) const;

    double m_knobHeight;
};
