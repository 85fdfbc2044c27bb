#pragma once
// One wheel's column of a grading panel, top to bottom: its title, the wheel, 8 points lower the
// row of number fields, then the slider; the reset button sits at the wheel's bottom-right corner,
// off the ring. The wheel is square and as large as the column's width (less 4) and height allow,
// at most 220; the fields and the slider take 0.84 of its width, never less than the fields need.
// The shown fields spread over their row: the first at its start, the last at its end.

#include <QHBoxLayout>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <vector>

namespace wheel_column {

inline constexpr int kWheelLimit = 220;
inline constexpr int kSpacing = 4;
inline constexpr int kAfterWheel = 8;
inline constexpr double kFieldShare = 0.84;
// The reset button's corner: this far right of the wheel's trailing edge and below its bottom.
inline constexpr int kResetRight = 4;
inline constexpr int kResetBelow = 2;

// The heights and widths the column's parts keep whatever its size.
struct Parts {
    int titleHeight = 0;
    int fieldHeight = 0;
    int sliderHeight = 0;
    int fieldsMinimum = 0;
    QSize reset;
};

struct Geometry {
    QRect title;
    QRect wheel;
    QRect fields;
    QRect slider;
    QRect reset;
};

// Where the parts go in a column of `size`; the parts stand centred, the whole centred vertically.
Geometry layout(QSize size, const Parts& parts);
// The height of everything but the wheel.
int fixedHeight(const Parts& parts);
// Makes `box` the dark rounded box that holds a panel's wheel columns and returns its row: columns
// 10 apart, 14 from the box's sides, at least 8 from its top and bottom.
QHBoxLayout* boxRow(QWidget* box);
// Fields of these widths spread over `row`: the first at its left, the last at its right, equal gaps.
std::vector<QRect> spread(const QRect& row, const std::vector<int>& widths);

} // namespace wheel_column

class WheelColumn : public QWidget {
public:
    // The parts become the column's children; `fields` keep their own sizes.
    WheelColumn(QWidget* title, QWidget* wheel, std::vector<QWidget*> fields, QWidget* slider, QWidget* reset,
                int fieldsMinimum, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Told where the wheel went after each layout, for the views that follow its size.
    std::function<void(const QRect& wheel)> wheelPlaced;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    wheel_column::Parts parts() const;
    void place();

    QWidget* m_title;
    QWidget* m_wheel;
    std::vector<QWidget*> m_fields;
    QWidget* m_slider;
    QWidget* m_reset;
    int m_fieldsMinimum;
};
