#pragma once
// A grading palette row that spans its container while the scopes are docked and half of it while
// they float beside the window. The row fills its container's layout across; floating caps its
// width at half the container's, following every resize of the container. It lives as long as the
// row.

#include <QObject>
#include <QPointer>
#include <QWidget>

class PaletteWidthRule : public QObject {
public:
    PaletteWidthRule(QWidget* view, QWidget* container, bool floating);

    bool floating() const { return m_floating; }
    void setFloating(bool floating);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_container;
    bool m_floating = false;
};
