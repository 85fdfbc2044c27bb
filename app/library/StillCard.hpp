#pragma once
// One still in the stills grid: its small picture and its name. Clicks, double-clicks, hovering
// and the context menu go out through the closures; a drag carries the still's id to the flow
// panel. The card never changes the still itself.

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/library/Still.hpp"

class StillCard : public QWidget {
public:
    // The pointer must move this far from the press before a drag starts.
    static constexpr double dragThreshold = 3;
    static const QString& type();

    StillCard(Still still, std::optional<QImage> image, QWidget* parent = nullptr);

    const Still& still() const { return m_still; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QColor background() const;
    QColor borderColor() const;

    std::function<void(StillCard*)> onSelect;
    std::function<void(const Still&)> onApply;
    std::function<void(const std::optional<Still>&)> onHover;
    std::function<std::unique_ptr<QMenu>(const Still&)> menuItems;

    QWidget* picture() const { return m_picture; }
    QLabel* nameLabel() const { return m_name; }
    void setPictureHeight(int height);
    int pictureHeight() const { return m_picture->height(); }

    // The right-click: selects the card and gives its menu (none without menuItems).
    std::unique_ptr<QMenu> contextMenu();
    // Whether a pointer at `now` after a press at `press` starts a drag.
    static bool startsDrag(QPointF press, QPointF now);
    // The drag's data: the still's id as text of type().
    std::unique_ptr<QMimeData> dragData() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void startDrag();

    Still m_still;
    bool m_selected = false;
    QWidget* m_picture;
    QLabel* m_name;
    std::optional<QPointF> m_press;
};
