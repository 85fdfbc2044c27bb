#pragma once
// A qualifier range strip: the measured quantity as a gradient with the selected range drawn as a
// trapezoid over it. A press takes the nearest edge or soft edge (else the whole range), a drag
// reports the new values at every step through `changed`; setting values from code only redraws.

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/controls/QualifierRangeMaths.hpp"

class QualifierRangeView : public QWidget {
public:
    using Kind = qualifier_range::Kind;
    using Values = qualifier_range::Values;

    explicit QualifierRangeView(QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    const Values& values() const { return m_values; }
    void setValues(const Values& values);
    // The hue (0...100) of the saturation strip's coloured end.
    double hue() const { return m_hue; }
    void setHue(double hue);
    bool isRangeEnabled() const { return m_enabled; }
    void setRangeEnabled(bool enabled);

    std::function<void(const Values&)> changed;

    // An equally bright and saturated colour for a hue on the 0...100 scale.
    static QColor hueColor(double hue, double chroma = 0.26, double luma = 0.5);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Start {
        double x = 0;
        Values values{};
    };
    void drawRange(class QPainter& painter) const;

    Kind m_kind = Kind::hue;
    Values m_values{0, 0, 0, 0};
    double m_hue = 30;
    bool m_enabled = true;
    std::optional<qualifier_range::Grip> m_grip;
    std::optional<Start> m_start;
};
