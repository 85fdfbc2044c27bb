#pragma once
// The clip strip: a card per clip in clip order, boxed by container, as wide as all of its cards.
// Only the cards and boxes of the part its scroll view shows, and of about one view's width on
// either side, exist as widgets; the others are made the moment a scroll or a resize brings them
// near, and those left far behind are dropped. A card made late reads the state of its clip then,
// so it looks as it would have had it lived all along.

#include <QWidget>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "app/library/ClipCard.hpp"
#include "app/library/ClipContainerBox.hpp"
#include "app/library/ClipStripLayout.hpp"

class ClipStripView : public QWidget {
public:
    // Makes the card of a clip, by its index, with everything it shows.
    using CardMaker = std::function<ClipCard*(int index)>;

    explicit ClipStripView(QWidget* parent = nullptr);

    // Lays the strip out anew for these runs: every card and box made before goes, and the cards
    // of the shown part are made at once.
    void reset(std::vector<StripRun> runs, CardMaker maker);

    int cardCount() const;
    // The card of clip `index` while it is made, else null.
    ClipCard* card(int index) const;
    // The made cards by clip index.
    const std::map<int, ClipCard*>& madeCards() const { return m_cards; }
    // The made boxes by run index.
    const std::map<std::size_t, ClipContainerBox*>& madeBoxes() const { return m_boxes; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The stretch of the strip that its parent shows, or the whole strip without a parent.
    std::pair<long long, long long> shownStretch() const;
    // Makes what meets the shown stretch and its reach, and drops what lies far outside it.
    void fill();
    void makeRun(std::size_t run, long long from, long long to);
    void dropOutside(long long from, long long to);

    std::vector<StripRun> m_runs;
    StripPlaces m_places;
    CardMaker m_maker;
    std::map<int, ClipCard*> m_cards;
    std::map<std::size_t, ClipContainerBox*> m_boxes;
    QWidget* m_watched = nullptr;
    bool m_filling = false;
};
