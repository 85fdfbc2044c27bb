#pragma once
// One scope: its background, graticule, scale and labels, and on top the density images of the last
// render or, for the histogram, its curves. It draws only what it was given.

#include <QImage>
#include <QWidget>
#include <functional>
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
    // Told when a waveform's or parade's panel pixel size differs from the one last told (the first
    // layout in a window, a resize, docking or floating), so that the traces are drawn again at it.
    std::function<void()> onPanelPixelSizeChange;

    // A render's bitmap as an image the view draws.
    static QImage toImage(const preview::Bitmap& bitmap);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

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
    std::optional<QSize> m_toldPanelPixels;
    // An image as last drawn, and the image it was reduced from.
    struct Reduced {
        qint64 source = 0;
        QImage picture;
    };
    // `image` at `pixels`, reduced by maximum once per picture and size.
    static const QImage& reduced(Reduced& kept, const QImage& image, QSize pixels);
    mutable Reduced m_reduced;
    mutable std::vector<Reduced> m_reducedTraces;
};
