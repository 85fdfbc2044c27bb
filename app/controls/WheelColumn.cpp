/*
 * Stacks a title, a square wheel, a row of fields and a slider, with a reset widget over the
 * wheel's lower right. The wheel_column functions compute rectangles from plain sizes, and
 * WheelColumn measures its widgets with parts(), passes the result to layout() and applies the
 * rectangles in place(). That happens on each resize and whenever a field is shown or hidden. Only
 * the wheel's side gives way to the available height.
 */
#include "app/controls/WheelColumn.hpp"

#include <QEvent>
#include <algorithm>
#include <cmath>

#include "platform/ui/Colors.hpp"

namespace wheel_column {
namespace {

constexpr double kBoxWhite = 0.11;
constexpr int kBoxSide = 14;
constexpr int kBoxEnd = 8;
constexpr int kColumnSpacing = 10;

} // namespace

// The height of everything except the wheel. It has to add up the same gaps that layout() puts
// between the parts, or the wheel's side comes out wrong.
int fixedHeight(const Parts& parts)
{
    return parts.titleHeight + kSpacing + kAfterWheel + parts.fieldHeight + kSpacing + parts.sliderHeight;
}

Geometry layout(QSize size, const Parts& parts)
{
    const int width = size.width();
    // The wheel takes the smallest of the width less 4, its limit and the height left over, and
    // shrinks to 0 when there is no room.
    const int side = std::max(0, std::min({width - 4, kWheelLimit, size.height() - fixedHeight(parts)}));
    const int fieldsWidth = std::max(parts.fieldsMinimum, int(std::lround(kFieldShare * side)));
    // Spare height is split evenly above and below. When the column is too short, the stack starts
    // at 0 and runs past the lower edge.
    const int top = std::max(0, (size.height() - fixedHeight(parts) - side) / 2);
    const auto centred = [width](int w, int y, int h) { return QRect((width - w) / 2, y, w, h); };
    Geometry g;
    g.title = QRect(0, top, width, parts.titleHeight);
    // QRect::bottom() is the last row inside the rectangle: 19 for one at 0 that is 20 high. The 1
    // added here and below gives the first free row.
    g.wheel = centred(side, g.title.bottom() + 1 + kSpacing, side);
    g.fields = centred(fieldsWidth, g.wheel.bottom() + 1 + kAfterWheel, parts.fieldHeight);
    g.slider = centred(fieldsWidth, g.fields.bottom() + 1 + kSpacing, parts.sliderHeight);
    // The lower right corner of the reset widget, measured from the wheel's own corner; the
    // rectangle extends up and left from it.
    const QPoint corner(g.wheel.right() + 1 + kResetRight, g.wheel.bottom() + 1 + kResetBelow);
    g.reset = QRect(corner - QPoint(parts.reset.width(), parts.reset.height()), parts.reset);
    return g;
}

QHBoxLayout* boxRow(QWidget* box)
{
    box->setObjectName(QStringLiteral("wheelBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector confines the style to the box itself, so widgets inside it do not inherit
    // the background. It depends on the object name set above.
    box->setStyleSheet(QStringLiteral("#wheelBox { background: %1; border-radius: 5px; }")
                           .arg(platform::ui::calibratedWhite(kBoxWhite).name()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(kBoxSide, kBoxEnd, kBoxSide, kBoxEnd);
    row->setSpacing(kColumnSpacing);
    return row;
}

std::vector<QRect> spread(const QRect& row, const std::vector<int>& widths)
{
    std::vector<QRect> placed;
    if (widths.empty())
        return placed;
    int total = 0;
    for (int w : widths)
        total += w;
    // Widths 20, 30 and 20 in a row of 100 leave gaps of 15, placing them at 0, 35 and 80. Widths
    // that exceed the row give a negative gap and overlap, and a single one stays at the left.
    const double gap = widths.size() > 1 ? double(row.width() - total) / double(widths.size() - 1) : 0;
    double x = row.left();
    for (int w : widths) {
        // Only the placed position is rounded; x keeps its fraction, so rounding errors do not add
        // up along the row.
        placed.emplace_back(int(std::lround(x)), row.top(), w, row.height());
        x += w + gap;
    }
    return placed;
}

} // namespace wheel_column

WheelColumn::WheelColumn(QWidget* title, QWidget* wheel, std::vector<QWidget*> fields, QWidget* slider,
                         QWidget* reset, int fieldsMinimum, QWidget* parent)
    : QWidget(parent), m_title(title), m_wheel(wheel), m_fields(std::move(fields)), m_slider(slider), m_reset(reset),
      m_fieldsMinimum(fieldsMinimum)
{
    // Reparenting hands the widgets to this column, which deletes them with itself. None of them
    // may be null.
    for (QWidget* part : {m_title, m_wheel, m_slider})
        part->setParent(this);
    for (QWidget* field : m_fields) {
        field->setParent(this);
        // A field shown or hidden spreads the others again.
        field->installEventFilter(this);
    }
    m_reset->setParent(this);
    // Raised above its siblings because it can overlap the wheel.
    m_reset->raise();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

wheel_column::Parts WheelColumn::parts() const
{
    // Hidden fields count too, so hiding the tallest one does not change the wheel's size.
    int fieldHeight = 0;
    for (const QWidget* field : m_fields)
        fieldHeight = std::max(fieldHeight, field->height());
    return {m_title->sizeHint().height(), fieldHeight, m_slider->height(), m_fieldsMinimum, m_reset->size()};
}

QSize WheelColumn::minimumSizeHint() const
{
    // The fields' row is the narrowest the column may be; the wheel may shrink to nothing.
    return {m_fieldsMinimum, wheel_column::fixedHeight(parts())};
}

QSize WheelColumn::sizeHint() const
{
    const int side = wheel_column::kWheelLimit;
    // The 4 matches the margin that layout() takes off the width, so at this size the wheel just
    // reaches its limit.
    return {side + 4, wheel_column::fixedHeight(parts()) + side};
}

void WheelColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool WheelColumn::eventFilter(QObject* watched, QEvent* event)
{
    // These events arrive when a field itself is shown or hidden, even while the column is not on
    // screen. The event is then passed on, not consumed.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        place();
    return QWidget::eventFilter(watched, event);
}

void WheelColumn::place()
{
    const wheel_column::Geometry g = wheel_column::layout(size(), parts());
    m_title->setGeometry(g.title);
    m_wheel->setGeometry(g.wheel);
    m_slider->setGeometry(g.slider);
    m_reset->setGeometry(g.reset);
    std::vector<QWidget*> shown;
    std::vector<int> widths;
    // isHidden() is true only for fields hidden themselves. Before the window is shown isVisible()
    // would be false for all of them, and none would be placed.
    for (QWidget* field : m_fields)
        if (!field->isHidden()) {
            shown.push_back(field);
            // Fields keep their current width and only take a new position and the row's height,
            // so repeated passes do not alter the widths.
            widths.push_back(field->width());
        }
    const std::vector<QRect> spots = wheel_column::spread(g.fields, widths);
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(spots[i]);
    // Runs last, when all parts have their places, and also when only the fields were spread again
    // and the wheel stayed put.
    if (wheelPlaced)
        wheelPlaced(g.wheel);
}
