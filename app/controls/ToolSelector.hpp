#pragma once
// The row of tool segments switching the grading tabs: a dark pill with one tinted symbol per
// segment, select-one. A click selects the segment under the pointer and calls `action`; setting the
// selection from code only redraws.

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class ToolSelector : public QWidget {
public:
    // The symbol tints of the selected and the other segments.
    static QColor iconOn();
    static QColor iconOff();

    explicit ToolSelector(QWidget* parent = nullptr);

    int segmentCount() const { return m_count; }
    void setSegmentCount(int count);
    const std::vector<QImage>& symbols() const { return m_symbols; }
    void setSymbols(std::vector<QImage> symbols);
    int selectedSegment() const { return m_selected; }
    void setSelectedSegment(int index);
    void setSegmentToolTip(int segment, const QString& text);
    // Redraws, so that the selected symbol's tint follows the selection.
    void tint();

    std::function<void()> action;

    // The equal width every segment is drawn with.
    static double segmentWidth(double width, int count);
    static QRectF separatorRect(int i, double width, double height, int count);
    // Where a symbol of that size is drawn in segment i, centred and rounded to whole points.
    static QRectF symbolRect(int i, double width, double height, int count, QSizeF symbol);
    // A copy of the symbol whose opaque pixels all take the tint, whatever their colour (unlike
    // platform::ui::tinted, which makes light pixels transparent).
    static QImage tinted(const QImage& symbol, const QColor& tint);
    // The segment under x, none (-1) outside the segments.
    static int segmentAt(double x, double width, int count);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
    std::vector<QImage> m_symbols;
    std::vector<QString> m_toolTips;
    int m_selected = -1;
};
