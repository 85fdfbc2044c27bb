/*
 * Paints the corner marks over the parent ToolSelector, one for each flag set in m_edited. The
 * segment count is read from the parent at each paint and not stored, so the marks follow the
 * selector's own equal division of its width.
 */
#include "app/controls/ToolEditMarks.hpp"

#include <QPainter>

#include "app/controls/SharedUI.hpp"
#include "app/controls/ToolSelector.hpp"

namespace {

constexpr double kFromRight = 3;
constexpr double kFromBottom = 4;
constexpr double kLeg = 5;

} // namespace

ToolEditMarks::ToolEditMarks(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt then fills no background before painting, so the selector stays visible between the
    // marks.
    setAttribute(Qt::WA_NoSystemBackground);
}

void ToolEditMarks::setEdited(const std::vector<bool>& edited)
{
    if (edited == m_edited)
        return;
    m_edited = edited;
    update();
}

// The right angle sits in the lower right corner. For segment 0 of 3 in a 300 by 30 view the
// points are (97, 26), (92, 26) and (97, 21). n must not be 0.
QPolygonF ToolEditMarks::triangle(int i, int n, double width, double height)
{
    const double x0 = width / n * (i + 1) - kFromRight;
    const double y0 = height - kFromBottom;
    return QPolygonF({QPointF(x0, y0), QPointF(x0 - kLeg, y0), QPointF(x0, y0 - kLeg)});
}

void ToolEditMarks::paintEvent(QPaintEvent*)
{
    // Under a parent of another type, or with no segments, nothing is drawn; this also keeps
    // triangle() from dividing by zero.
    const auto* selector = dynamic_cast<const ToolSelector*>(parentWidget());
    if (selector == nullptr || selector->segmentCount() < 1)
        return;
    const int n = selector->segmentCount();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent());
    // Flags beyond the last segment are ignored, and segments without a flag get no mark.
    for (size_t i = 0; i < m_edited.size() && static_cast<int>(i) < n; ++i)
        if (m_edited[i])
            painter.drawPolygon(triangle(static_cast<int>(i), n, width(), height()));
}
