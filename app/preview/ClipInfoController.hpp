#pragma once
// The clip information popover's content: a two-column grid of titled facts of one clip, filled
// in once the clip's media has been read off the main thread.

#include <QSize>
#include <QWidget>

#include "app/preview/ClipMediaInfo.hpp"
#include "core/link/ClipRecord.hpp"

class QGridLayout;

class ClipInfoController : public QWidget {
public:
    explicit ClipInfoController(ClipRecord clip, QWidget* parent = nullptr);
    ~ClipInfoController() override;

    const ClipRecord& clip() const { return m_clip; }
    QGridLayout* grid() const { return m_grid; }
    // The size the popover should take: the view's fitting size after the last `show`.
    QSize preferredContentSize() const { return m_preferredContentSize; }

    // Builds the view, shows the name and "Reading media…", and starts reading; runs once, on the
    // first call or when the view is first shown.
    void loadView();
    // Replaces the grid's rows.
    void show(const ClipMediaInfo::Rows& rows);
    using QWidget::show;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ClipRecord m_clip;
    QGridLayout* m_grid = nullptr;
    QSize m_preferredContentSize;
    bool m_loaded = false;
};
