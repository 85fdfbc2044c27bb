#pragma once
// The flow panel's scroll view: it magnifies its document between 0.5 and 2.5 times, zooming with a
// mouse wheel or with Ctrl and a trackpad scroll, and scrolls otherwise.

#include <QPointF>
#include <QScrollArea>
#include <optional>

class FlowDropDocument;

class FlowCanvasView : public QScrollArea {
public:
    static constexpr double minMagnification = 0.5;
    static constexpr double maxMagnification = 2.5;

    explicit FlowCanvasView(QWidget* parent = nullptr);

    void setDocument(FlowDropDocument* document);
    FlowDropDocument* document() const { return m_document; }
    double magnification() const { return m_magnification; }
    // Clamped to the zoom range, keeping the document point under `centre` (viewport coordinates,
    // the viewport's centre when none) in place.
    void setMagnification(double magnification, std::optional<QPointF> centre = std::nullopt);
    void zoom(double factor, std::optional<QPointF> centre = std::nullopt);
    // The zoom factor of a wheel delta: 1 + d, with d kept to -0.5 ... 0.5.
    static double zoomFactor(double delta);
    // Scrolls the canvas holding `widget` so that the point (widget coordinates) comes into view, as
    // a drag beyond the visible area expects.
    static void autoscroll(QWidget* widget, QPointF position);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FlowDropDocument* m_document = nullptr;
    double m_magnification = 1.0;
};
