#pragma once
// The hue-curve plot: the edited kind's curve over a colour band, the picture's hue (or luma)
// histogram and a grid. A press selects a point or adds one on the curve, a drag moves the selected
// point and reports at every step, a right click (or Alt/Control-click) removes a point. Swatches
// and the eyedropper add points through addSwatch() and addPicked(). Setting values from code only
// redraws.

#include <QWidget>
#include <functional>
#include <optional>

#include "app/controls/HueCurveEditing.hpp"
#include "app/preview/CurveHistogram.hpp"
#include "core/model/HueCurve.hpp"

class HueCurveView : public QWidget {
public:
    explicit HueCurveView(QWidget* parent = nullptr);

    HueCurveKind kind() const { return m_kind; }
    void setKind(HueCurveKind kind);
    const HueCurve& curve() const { return m_curve; }
    void setCurve(const HueCurve& curve);
    const std::optional<preview::CurveHistogram>& histogram() const { return m_histogram; }
    void setHistogram(std::optional<preview::CurveHistogram> histogram);
    std::optional<int> selected() const { return m_selected; }
    void select(std::optional<int> index);

    // Adds a point (no report; the callers report); returns its index, an existing one, or none.
    std::optional<int> addPoint(double input, std::optional<double> value = std::nullopt);
    void addSwatch(double hue, double spread = hue_editing::kDefaultSpread);
    void addPicked(double input);
    // Moves the selected point; nothing without a selection.
    void setSelected(std::optional<double> input, std::optional<double> value);

    std::function<void(const HueCurve&)> changed;
    std::function<void()> selectionChanged;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    hue_editing::Plot plot() const;
    QPointF upward(const QPointF& position) const;
    void removeNear(QPointF p);
    void report();
    void drawBackdrop(class QPainter& painter) const;
    void drawGrid(class QPainter& painter) const;

    HueCurveKind m_kind = HueCurveKind::hueSat;
    HueCurve m_curve;
    std::optional<preview::CurveHistogram> m_histogram;
    std::optional<int> m_selected;
};
