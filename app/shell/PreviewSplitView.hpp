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
    // The divider's position: the x of its line, the width the player's side has.
    int dividerPosition() const;
    // The grab area reaches this far into each pane's side: their insets are this much smaller.
    static int paneInset();
    void setDividerPosition(int position);

    // The divider was dragged by the user.
    std::function<void()> userMoved;
    // The split view changed its size.
    std::function<void()> resized;

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;
};
