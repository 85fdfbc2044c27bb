#pragma once
// The content of the separate video window: it carries the player's viewport and fits the picture
// again whenever the window changes size.

#include <QPointer>
#include <QWidget>

#include "app/preview/PreviewTransportView.hpp"

class DetachedVideoView : public QWidget {
public:
    explicit DetachedVideoView(QWidget* parent = nullptr);

    QPointer<PreviewTransportView> player;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
