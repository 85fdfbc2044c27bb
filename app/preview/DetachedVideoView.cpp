/*
 * Paints the window black around the picture and has the player, while it still exists, lay out
 * again after each resize.
 */
#include "app/preview/DetachedVideoView.hpp"

DetachedVideoView::DetachedVideoView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
}

void DetachedVideoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (player)
        player->layoutPicture();
}
