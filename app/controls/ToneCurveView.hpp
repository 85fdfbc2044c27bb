#pragma once
// The curve plot: the edited channel's tone curve over the picture's histogram and a grid, the other
// channels' curves faintly. A press grabs or adds a knot, a drag moves it, the release reports the
// whole curve through `changed`; a right click (or Alt/Control-click) removes a middle knot.
// Setting any value from code only redraws.

#include <QColor>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

#include "app/controls/ToneCurveEditing.hpp"
#include "app/preview/CurveHistogram.hpp"
#include "core/model/ToneCurve.hpp"

class ToneCurveView : public QWidget {
public:
    explicit ToneCurveView(QWidget* parent = nullptr);

    static QColor color(CurveChannel channel);

    const ToneCurve& curve() const { return m_curve; }
    void setCurve(const ToneCurve& curve);
    const std::map<CurveChannel, ToneCurve>& others() const { return m_others; }
    void setOthers(const std::map<CurveChannel, ToneCurve>& others);
    CurveChannel channel() const { return m_channel; }
    void setChannel(CurveChannel channel);
    const std::optional<preview::CurveHistogram>& histogram() const { return m_histogram; }
    void setHistogram(std::optional<preview::CurveHistogram> histogram);
    std::optional<int> activePoint() const { return m_active; }

    std::function<void(const ToneCurve&)> changed;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    curve_editing::Plot plot() const;
    // The event's position with y growing upwards, as the plot is laid out.
    QPointF upward(const QPointF& position) const;
    void drawHistogram(class QPainter& painter) const;
    void drawGrid(class QPainter& painter) const;

    std::optional<preview::CurveHistogram> m_histogram;
    ToneCurve m_curve = ToneCurve::neutral();
    std::map<CurveChannel, ToneCurve> m_others;
    CurveChannel m_channel = CurveChannel::master;
    std::optional<int> m_active;
};
