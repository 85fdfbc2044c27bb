#include "app/shell/PreviewSplitView.hpp"

#include <QPainter>
#include <QResizeEvent>

#include "app/shell/PanelLayout.hpp"
#include "platform/ui/Colors.hpp"

namespace {

constexpr double kDividerWhite = 0.22;
// The drawn line, and the grab area around it: the handle is wider than the line it draws.
constexpr int kLineWidth = 1;
constexpr int kGrab = int(panels::dividerGrab);
constexpr int kHandleWidth = kGrab + kLineWidth + kGrab;

// The thin divider: one line in the middle of its grab area.
class ThinHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(kGrab, 0, kLineWidth, height()), platform::ui::calibratedWhite(kDividerWhite));
    }
};

} // namespace

PreviewSplitView::PreviewSplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(kHandleWidth);
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this](int, int) {
        if (userMoved)
            userMoved();
    });
}

void PreviewSplitView::setPanes(QWidget* player, QWidget* flow)
{
    // The line lies kGrab beyond the player pane; the flow pane starts after the grab area.
    player->setMinimumWidth(int(panels::playerMinimum) - kGrab);
    flow->setMinimumWidth(int(panels::flowMinimum) - kGrab - kLineWidth);
    addWidget(player);
    addWidget(flow);
    setStretchFactor(0, 1);
    setStretchFactor(1, 1);
}

int PreviewSplitView::dividerPosition() const { return hasPanes() ? widget(0)->width() + kGrab : 0; }

int PreviewSplitView::paneInset() { return kGrab; }

void PreviewSplitView::setDividerPosition(int position)
{
    if (!hasPanes())
        return;
    const int clamped = int(panels::constrainDivider(position, width()));
    const int player = clamped - kGrab;
    setSizes({player, std::max(width() - player - handleWidth(), 0)});
}

QSplitterHandle* PreviewSplitView::createHandle() { return new ThinHandle(orientation(), this); }

void PreviewSplitView::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    if (resized)
        resized();
}
