#pragma once
// The title-safe and action-safe frames over the picture; clicks pass through it.

#include <QWidget>

class SafeZoneView : public QWidget {
public:
    explicit SafeZoneView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
