#pragma once
// The stills of the open project, two cards to a row, with the selected still. Events of the cards
// go out through the grid's closures; the grid changes no still itself.

#include <QLabel>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/controls/StackView.hpp"
#include "app/library/StillCard.hpp"

class StillsGrid : public StackView {
public:
    static constexpr double rowSpacing = 8;

    explicit StillsGrid(QWidget* parent = nullptr);

    const std::vector<StillCard*>& cards() const { return m_cards; }
    const std::optional<Uuid>& selectedID() const { return m_selectedID; }
    // Sets the selection without telling onSelectionChange (reloads keep it).
    void setSelectedID(std::optional<Uuid> id) { m_selectedID = id; }
    QLabel* emptyLabel() const { return m_empty; }

    std::function<void(const Still&)> onApply;
    std::function<void(const std::optional<Still>&)> onHover;
    std::function<void()> onSelectionChange;
    std::function<std::unique_ptr<QMenu>(const Still&)> menuItems;
    // Where cards take their small pictures from; the shared store's cache unless set.
    std::function<std::optional<QImage>(const Uuid&)> thumbnailFor;

    void reload(const std::vector<Still>& stills);
    // Makes the id the selection (none allowed), re-marks the cards and tells onSelectionChange.
    void select(const std::optional<Uuid>& id);
    // The 16:9 picture height of a half-width card in a grid this wide.
    static int pictureHeight(double gridWidth);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clear();
    StillCard* makeCard(const Still& still);
    void fitPictures();

    std::vector<StillCard*> m_cards;
    std::optional<Uuid> m_selectedID;
    QLabel* m_empty;
};
