#pragma once
// How the clip strip lays out its cards: runs of clips from one container share a box, every other
// card stands alone with the box margin below it, so all card bottoms lie on one line. Places are
// plain numbers, so the strip can make only the cards of the part it shows.

#include <QRect>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "core/link/ClipRecord.hpp"

struct StripRun {
    int first = 0;
    int count = 1;
    // The box's title; none for a lone card.
    std::optional<QString> boxTitle;

    bool operator==(const StripRun&) const = default;
};

// The gap between the strip's runs.
inline constexpr int kStripSpacing = 18;

// "Compound Clip - name" or "Multicam Clip - name".
QString containerTitle(const ClipContainer& container);

// Consecutive clips whose containers have the same kind and name (any angle) form one run.
std::vector<StripRun> stripRuns(const std::vector<ClipRecord>& clips);

// The card height and the margin below it, plus the box header when there is a box: 127 or 154.
int stripHeight(const std::vector<StripRun>& runs);

// The left edge of every run along the strip, and the strip's width.
struct StripPlaces {
    std::vector<long long> runLeft;
    long long width = 0;
};
StripPlaces stripPlaces(const std::vector<StripRun>& runs);

// A run's box, or its lone card with the margin below, in a strip `height` tall.
QRect runRect(const StripRun& run, long long left, int height);

// The card of clip `index`, one of the run's, in a strip `height` tall.
QRect cardRect(const StripRun& run, long long left, int index, int height);

// The runs [first, last) that meet the stretch [from, to) of the strip.
std::pair<std::size_t, std::size_t> runsMeeting(const std::vector<StripRun>& runs, const StripPlaces& places,
                                                long long from, long long to);

// The run that holds clip `index`, or none.
std::optional<std::size_t> runOf(const std::vector<StripRun>& runs, int index);
