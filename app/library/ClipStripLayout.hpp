#pragma once
// How the clip strip lays out its cards: runs of clips from one container share a box, every other
// card sits alone in a holder, and all card bottoms lie on one line.

#include <QString>
#include <optional>
#include <vector>

#include "app/controls/StackView.hpp"
#include "app/library/ClipCard.hpp"
#include "core/link/ClipRecord.hpp"

struct StripRun {
    int first = 0;
    int count = 1;
    // The box's title; none for a lone card.
    std::optional<QString> boxTitle;

    bool operator==(const StripRun&) const = default;
};

// "Compound Clip - name" or "Multicam Clip - name".
QString containerTitle(const ClipContainer& container);

// Consecutive clips whose containers have the same kind and name (any angle) form one run.
std::vector<StripRun> stripRuns(const std::vector<ClipRecord>& clips);

// The card height and the margin below it, plus the box header when there is a box: 127 or 154.
int stripHeight(const std::vector<StripRun>& runs);

// Puts the cards (card i for clip i) into the strip as the runs say, aligned at the bottom.
void fillStrip(StackView& strip, const std::vector<ClipCard*>& cards, const std::vector<StripRun>& runs);

// Removes every view from the strip.
void clearStrip(StackView& strip);

// The strip's cards in order: from boxes, holders or the strip itself.
std::vector<ClipCard*> stripCards(const StackView& strip);
