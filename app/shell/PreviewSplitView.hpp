#pragma once
// The player beside the flow panel, with a thin divider between them. The panes keep their least
// widths while the divider is dragged; a drag is reported through userMoved, a change of size
// through resized.

#include <QSplitter>
#include <functional>

class PreviewSplitView : public QSplitter {
public:
    explicit PreviewSplitView(QWidget* parent = nullptr);

    // Pane 0 is the player's, pane 1 the flow panel's.
    void setPanes(QWidget* player, QWidget* flow);
    bool hasPanes() const { return count() >= 2; }
    QWidget* flowPane() const { return hasPanes() ? widget(1) : nullptr; }
    // The divider's position: the player pane's width.
    int dividerPosition() const;
    void setDividerPosition(int position);

    // The divider was dragged by the user.
    std::function<void()> userMoved;
    // The split view changed its size.
    std::function<void()> resized;

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;
};
