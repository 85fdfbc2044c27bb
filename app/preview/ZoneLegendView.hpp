#pragma once
// The column of false-colour zones down the left edge of the visible picture: one row per zone with
// its name and range on its colour. Clicks pass through it; it hides itself while it has no rows.

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

struct LegendZone {
    QString name;
    QString range;
    QColor color;
    friend bool operator==(const LegendZone&, const LegendZone&) = default;
};

class ZoneLegendView : public QWidget {
public:
    explicit ZoneLegendView(QWidget* parent = nullptr);

    const std::vector<LegendZone>& zones() const { return m_zones; }
    void setZones(std::vector<LegendZone> zones);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<LegendZone> m_zones;
};
