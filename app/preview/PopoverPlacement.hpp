#pragma once
// Where a popover stands beside the view it tells about: centred over the view, above it when the
// screen has room there, else below it; and kept there while its content grows or shrinks.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace popover_placement {

// The popover's top-left corner for an `anchor` and a `screen` in global coordinates.
QPoint place(const QRect& anchor, QSize popover, const QRect& screen);

} // namespace popover_placement

// Places `popover` by `anchor` now and again after every change of the popover's size.
class PopoverAnchor : public QObject {
public:
    PopoverAnchor(QWidget* popover, QWidget* anchor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* m_popover;
    QPointer<QWidget> m_anchor;
};
