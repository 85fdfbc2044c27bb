#pragma once
// One clip's card in the clip strip: its picture, numbered title, info button, graded mark,
// container badge and the group row with a button to join or leave a group. The card holds no
// model data beyond what the strip puts in; clicks go out through the closures.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/link/ClipContainer.hpp"

class ClipCard : public QWidget {
public:
    struct Group {
        QString name;
        QColor color;
    };

    // Named apart from QWidget::size(), which it would hide.
    static constexpr QSize cardSize{196, 122};
    // What the picture says while it shows the film placeholder, before the thumbnail arrives.
    static constexpr const char* kPlaceholderName = "Local Media";
    static const QColor& gradedColor();

    std::function<void(Qt::KeyboardModifiers)> onSelect;
    std::function<void(ClipCard*)> onInfo;
    std::function<void(ClipCard*)> onGroupButton;

    explicit ClipCard(const QString& title, QWidget* parent = nullptr);

    const std::optional<QImage>& thumbnail() const { return m_thumbnail; }
    void setThumbnail(std::optional<QImage> thumbnail);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isPicked() const { return m_picked; }
    void setPicked(bool picked);
    bool isGraded() const { return m_graded; }
    void setGraded(bool graded);
    const std::optional<Group>& group() const { return m_group; }
    void setGroup(std::optional<Group> group);
    const std::optional<ClipContainer>& container() const { return m_container; }
    void setContainer(std::optional<ClipContainer> container);

    // Activation through accessibility acts as a plain click.
    bool accessibilityPerformPress();
    void showInfo();
    void pressGroupButton();

    // The look that updateLook gives: background grey, border width and colour.
    QColor background() const;
    double borderWidth() const;
    QColor borderColor() const;
    bool accessibleSelected() const { return m_selected || m_picked; }

    // The film symbol at `size` points, with `second` drawn small over its lower right corner when
    // that symbol exists. Black, meant to be tinted where it is shown.
    static QImage filmIcon(const std::optional<QString>& second, double size);

    QWidget* picture;
    QLabel* title;
    QPushButton* infoButton;
    QLabel* mark;
    QLabel* badge;
    QWidget* line;
    QLabel* groupIcon;
    QLabel* groupName;
    QPushButton* groupButton;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void updateLook();
    void updateGroup();
    void updateBadge();

    std::optional<QImage> m_thumbnail;
    bool m_selected = false;
    bool m_picked = false;
    bool m_graded = false;
    std::optional<Group> m_group;
    std::optional<ClipContainer> m_container;
};
