#pragma once
// The player: the picture in a clipping viewport with its overlays stacked over it, the zoom, and
// the scrubber bar below. The viewport can move into another window and back; the scrubber and the
// note shown meanwhile stay here.

#include <QLabel>
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/preview/PlayerImageView.hpp"
#include "app/preview/SafeZoneView.hpp"
#include "app/preview/ZoneLegendView.hpp"

class PreviewTransportView : public QWidget {
public:
    // The overlays of other panels (wipe, shape editor) are given as plain views and only framed here.
    PreviewTransportView(PlayerImageView* imageView, QWidget* scrubber, QWidget* wipe = nullptr,
                         QWidget* windowOverlay = nullptr);

    PlayerImageView* imageView() const { return m_imageView; }
    QWidget* viewport() const { return m_viewport; }
    SafeZoneView* safeZones() const { return m_safeZones; }
    QWidget* wipe() const { return m_wipe; }
    QWidget* windowOverlay() const { return m_windowOverlay; }
    ZoneLegendView* zoneLegend() const { return m_zoneLegend; }
    QLabel* detachedNote() const { return m_detachedNote; }
    QWidget* scrubber() const { return m_scrubber; }

    double zoom() const { return m_zoom; }
    // Places the picture at once and tells onZoom.
    void setZoom(double zoom);
    const std::optional<QSizeF>& sourcePixels() const { return m_sourcePixels; }
    // Tells onZoom; nothing else changes.
    void setSourcePixels(std::optional<QSizeF> pixels);
    std::function<void()> onZoom;

    // The shown size in per cent of the source's pixels; none while the source size is unknown.
    std::optional<double> percent() const;
    void zoomToPercent(double percent);
    // Frames the picture and the overlays from the fitted rectangle and the zoom.
    void layoutPicture();
    bool isDetached() const;
    void detach(QWidget* container);
    void reattach();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutViews();
    QRectF fitRect() const;
    double backingScale() const;

    PlayerImageView* m_imageView;
    QWidget* m_viewport;
    SafeZoneView* m_safeZones;
    QWidget* m_wipe;
    QWidget* m_windowOverlay;
    ZoneLegendView* m_zoneLegend;
    double m_zoom = 1;
    std::optional<QSizeF> m_sourcePixels;
    QWidget* m_scrubber;
    QLabel* m_detachedNote;
    QPointer<QWidget> m_container;
};
