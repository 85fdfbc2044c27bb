#pragma once
// Keeps a widget floating over another at a fixed distance from one of its corners, following the
// host's resizes.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class FlowPin : public QObject {
public:
    // The pin is owned by the floating widget; `margin` is measured inwards from the corner.
    static void pin(QWidget* floating, QWidget* host, Qt::Corner corner, QPoint margin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FlowPin(QWidget* floating, QWidget* host, Qt::Corner corner, QPoint margin);
    void place();

    QPointer<QWidget> m_floating;
    QPointer<QWidget> m_host;
    Qt::Corner m_corner;
    QPoint m_margin;
};
