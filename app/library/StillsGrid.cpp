/*
 * Lays the stills out as rows of two cards and keeps one selected id. reload throws the rows away
 * and builds new ones, marking the card whose id is selected, so the selection outlasts the cards.
 * Card events come back through closures set in makeCard: a selection is handled by select, the
 * others go on to the grid's own closures. Picture heights follow the grid's width after each
 * reload and resize.
 */
#include "app/library/StillsGrid.hpp"

#include <QHBoxLayout>
#include <QPointer>
#include <cmath>

#include "app/controls/SharedUI.hpp"
#include "app/library/StillStore.hpp"

namespace {

constexpr double kEmptySize = 11;
constexpr double kCardInset = 8;

} // namespace

StillsGrid::StillsGrid(QWidget* parent)
    : StackView(parent),
      m_empty(wrappingLabel(
          "No stills yet. Grab one with the camera button, Ctrl+Alt+G, or by right-clicking the picture.",
          kEmptySize))
{
    setVertical(true);
    setSpacing(rowSpacing);
    m_empty->setParent(this);
    m_empty->hide();
}

void StillsGrid::clear()
{
    m_empty->hide();
    QBoxLayout* rows = boxLayout();
    // Deleting a layout item leaves its widget alive, so m_empty can be shown again. The cards are
    // children of their row and go with it; the row is hidden at once because its deletion waits
    // for the event loop.
    while (QLayoutItem* item = rows->takeAt(0)) {
        // Later: a reload may come from inside a card's own event (its menu's Delete).
        if (QWidget* view = item->widget(); view && view != m_empty) {
            view->hide();
            view->deleteLater();
        }
        delete item;
    }
    m_cards.clear();
}

void StillsGrid::reload(const std::vector<Still>& stills)
{
    clear();
    if (stills.empty()) {
        boxLayout()->addWidget(m_empty);
        m_empty->show();
        return;
    }
    // Five stills give rows starting at 0, 2 and 4, the last with one card and an empty filler.
    for (size_t first = 0; first < stills.size(); first += 2) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(int(rowSpacing));
        for (size_t k = first; k < std::min(first + 2, stills.size()); ++k) {
            StillCard* card = makeCard(stills[k]);
            layout->addWidget(card, 1, Qt::AlignTop);
            m_cards.push_back(card);
        }
        // A lone card keeps half the width.
        if (first + 1 == stills.size())
            layout->addWidget(new QWidget, 1);
        boxLayout()->addWidget(row);
    }
    boxLayout()->addStretch(1);
    fitPictures();
}

StillCard* StillsGrid::makeCard(const Still& still)
{
    const std::optional<QImage> image =
        thumbnailFor ? thumbnailFor(still.id) : StillStore::shared().thumbnail(still.id);
    auto* card = new StillCard(still, image);
    card->setSelected(still.id == m_selectedID);
    // The guarded pointer turns null when the grid is destroyed, and a closure called after that
    // does nothing.
    QPointer<StillsGrid> grid(this);
    card->onSelect = [grid](StillCard* chosen) {
        if (grid)
            grid->select(chosen->still().id);
    };
    card->onApply = [grid](const Still& applied) {
        if (grid && grid->onApply)
            grid->onApply(applied);
    };
    card->onHover = [grid](const std::optional<Still>& hovered) {
        if (grid && grid->onHover)
            grid->onHover(hovered);
    };
    card->menuItems = [grid](const Still& shown) {
        return grid && grid->menuItems ? grid->menuItems(shown) : std::make_unique<QMenu>();
    };
    return card;
}

void StillsGrid::select(const std::optional<Uuid>& id)
{
    m_selectedID = id;
    // With no id given, no card matches and all are unmarked.
    for (StillCard* card : m_cards)
        card->setSelected(card->still().id == id);
    if (onSelectionChange)
        onSelectionChange();
}

int StillsGrid::pictureHeight(double gridWidth)
{
    // The inset is the card's left and right margins of 4 each. A grid 300 wide leaves (300 - 8) /
    // 2 - 8 = 138 for the picture, and 77.625 rounds to 78.
    return int(std::round(((gridWidth - rowSpacing) * 0.5 - kCardInset) * 9 / 16));
}

void StillsGrid::resizeEvent(QResizeEvent* event)
{
    StackView::resizeEvent(event);
    fitPictures();
}

void StillsGrid::fitPictures()
{
    const int height = pictureHeight(width());
    // A grid too narrow for any picture, as before its first layout, leaves the heights as they
    // were.
    if (height <= 0)
        return;
    for (StillCard* card : m_cards)
        if (card->pictureHeight() != height)
            card->setPictureHeight(height);
}
