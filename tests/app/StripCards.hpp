#pragma once
// The made cards of a clip strip as a list by clip index, null where a card is not made.

#include <vector>

#include "app/library/ClipStripView.hpp"

namespace testing_support {

inline std::vector<ClipCard*> stripCards(const ClipStripView& strip)
{
    const auto& made = strip.madeCards();
    std::vector<ClipCard*> cards(made.empty() ? 0 : std::size_t(made.rbegin()->first) + 1, nullptr);
    for (const auto& [index, card] : made)
        cards[std::size_t(index)] = card;
    return cards;
}

} // namespace testing_support
