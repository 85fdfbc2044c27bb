/*
 * Stacks two widgets made by the caller, each in a row with its own side margins, and paints a
 * rounded background behind them.
 */
#include "app/library/HintedPanel.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "platform/ui/Colors.hpp"

namespace {

constexpr double kBackgroundWhite = 0.07;
constexpr double kCornerRadius = 5;
constexpr int kHintInset = 14;
constexpr int kHintBottom = 12;
constexpr int kHintGap = 16;
constexpr double kNarrowInset = 6;

} // namespace

// The comparison is exact: 6 gives 10, while 6.5 gives 14.
int HintedPanel::topInset(double inset) { return inset == kNarrowInset ? 10 : 14; }

HintedPanel::HintedPanel(QWidget* view, QLabel* hint, double inset, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, topInset(inset), 0, kHintBottom);
    layout->setSpacing(kHintGap);
    // The list and the hint need separate rows because their side margins differ: with an inset of
    // 6 the list starts at 6 and the hint at 14.
    auto* viewRow = new QVBoxLayout;
    viewRow->setContentsMargins(int(inset), 0, int(inset), 0);
    viewRow->addWidget(view);
    // Joining the outer layout makes the view a child of the panel, which then owns it; the same
    // goes for the hint below.
    layout->addLayout(viewRow);
    auto* hintRow = new QVBoxLayout;
    hintRow->setContentsMargins(kHintInset, 0, kHintInset, 0);
    hintRow->addWidget(hint);
    layout->addLayout(hintRow);
    // The panel gives up height before anything else in its column.
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Preferred);
    policy.setVerticalStretch(0);
    setSizePolicy(policy);
}

void HintedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The path covers the whole widget, so the corners outside the curve stay unpainted.
    frame.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(frame, platform::ui::calibratedWhite(kBackgroundWhite));
}
