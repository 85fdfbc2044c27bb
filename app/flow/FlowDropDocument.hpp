#pragma once
// The flow canvas's document: it holds the flow columns at their places, draws the links between
// successive cards with arrow heads and the rubber band of a marquee, reports background clicks,
// and takes drops of library tools and stills. Its coordinates are the unmagnified ones.

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/flow/FlowLink.hpp"
#include "core/model/Uuid.hpp"

class FlowColumn;

class FlowDropDocument : public QWidget {
public:
    // A press starts a marquee once it moved this far.
    static constexpr double marqueeThreshold = 3;

    std::function<bool(const Uuid&)> receiveStill;
    std::function<bool(const QString&)> receiveTool;
    std::function<void(std::optional<QRectF>)> marquee;
    std::function<void()> backgroundClick;

    explicit FlowDropDocument(QWidget* parent = nullptr);

    bool highlighted() const { return m_highlighted; }
    std::optional<QRectF> band() const { return m_band; }
    const std::vector<FlowLink>& links() const { return m_links; }
    void setLinks(std::vector<FlowLink> links);
    std::optional<int> hotLink() const { return m_hotLink; }
    void setHotLink(std::optional<int> link);

    double magnification() const { return m_magnification; }
    void setMagnification(double magnification);
    // The document is never smaller than this (unmagnified) nor than the visible area.
    void setMinimumDocumentSize(QSizeF size);
    QSizeF minimumDocumentSize() const { return m_minimumSize; }

    // The columns among the children, sorted by flow index.
    std::vector<FlowColumn*> columns() const;
    void addColumn(FlowColumn* column);
    void removeColumns();
    // Puts a column's widget where its unmagnified origin says.
    void placeColumn(FlowColumn* column);
    // From widget to unmagnified coordinates.
    QPointF toDocument(QPointF widgetPoint) const { return widgetPoint / m_magnification; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHighlighted(bool on);
    void fitSize();

    bool m_highlighted = false;
    std::optional<QRectF> m_band;
    std::vector<FlowLink> m_links;
    std::optional<int> m_hotLink;
    double m_magnification = 1.0;
    QSizeF m_minimumSize;
    std::optional<QPointF> m_press;
    bool m_marqueeStarted = false;
};
