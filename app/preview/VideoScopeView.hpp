#pragma once
// One scope: its background, graticule, scale and labels, and on top the density images of the last
// render or, for the histogram, its curves. It draws only what it was given.

#include <QImage>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/preview/CurveHistogram.hpp"
#include "app/preview/ScopeTrace.hpp"

class VideoScopeView : public QWidget {
public:
    explicit VideoScopeView(QWidget* parent = nullptr);

    preview::VideoScope mode() const { return m_mode; }
    // Forgets the images and the signal, and follows the mode in the spoken label.
    void setMode(preview::VideoScope mode);
    const preview::ScopeStyle& style() const { return m_style; }
    void setStyle(const preview::ScopeStyle& style);
    const std::optional<preview::CurveHistogram>& histogram() const { return m_histogram; }
    void setHistogram(std::optional<preview::CurveHistogram> histogram);
    const std::vector<QImage>& densityImages() const { return m_densityImages; }

    using QWidget::show;
    // The render's result: the trace (or none) and the images drawn over the graticule.
    void show(const std::optional<preview::ScopeTrace>& trace, std::vector<QImage> densityImages);
    // The pixels of one band's graticule area, the size the render traces at.
    QSize panelPixelSize() const;

    // A render's bitmap as an image the view draws.
    static QImage toImage(const preview::Bitmap& bitmap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawWaveform(QPainter& painter) const;
    void drawHistogram(QPainter& painter) const;
    void drawHistogramCurves(QPainter& painter, const QRectF& area) const;
    void drawVectorGrid(QPainter& painter, const QRectF& square) const;
    void drawDensity(QPainter& painter, const std::vector<QRectF>& rects) const;
    void drawVectorDensity(QPainter& painter, const QRectF& square) const;

    preview::VideoScope m_mode = preview::VideoScope::waveform;
    std::vector<QImage> m_densityImages;
    preview::ScopeStyle m_style;
    std::optional<preview::CurveHistogram> m_histogram;
    // The vectorscope's image as last drawn, and the image it was reduced from.
    struct Reduced {
        qint64 source = 0;
        QImage picture;
    };
    mutable Reduced m_reduced;
};
