#include "app/shell/PreviewSplitView.hpp"

#include <QPainter>
#include <QResizeEvent>

#include "app/shell/PanelLayout.hpp"
#include "platform/ui/Colors.hpp"

namespace {

constexpr int kDividerWidth = 1;
constexpr double kDividerWhite = 0.22;

// The thin divider: one line.
class ThinHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), platform::ui::calibratedWhite(kDividerWhite));
    }
};

} // namespace

PreviewSplitView::PreviewSplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(kDividerWidth);
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this](int, int) {
        if (userMoved)
            userMoved();
    });
}

void PreviewSplitView::setPanes(QWidget* player, QWidget* flow)
{
    player->setMinimumWidth(int(panels::playerMinimum));
    flow->setMinimumWidth(int(panels::flowMinimum) - kDividerWidth);
    addWidget(player);
    addWidget(flow);
    setStretchFactor(0, 1);
    setStretchFactor(1, 1);
}

int PreviewSplitView::dividerPosition() const { return hasPanes() ? widget(0)->width() : 0; }

void PreviewSplitView::setDividerPosition(int position)
{
    if (!hasPanes())
        return;
    const int clamped = int(panels::constrainDivider(position, width()));
    setSizes({clamped, std::max(width() - clamped - handleWidth(), 0)});
}

QSplitterHandle* PreviewSplitView::createHandle() { return new ThinHandle(orientation(), this); }

void PreviewSplitView::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    if (resized)
        resized();
}
