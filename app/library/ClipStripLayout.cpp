/*
 * Turns the clip list into pixel places without making a widget. stripRuns groups the clips,
 * stripPlaces gives each run a left edge, and runRect and cardRect turn a run and its edge into
 * rectangles. runsMeeting and runOf go the other way, from a stretch or a clip index back to runs,
 * by binary search; so runs must stay in clip order, with one rising left edge for each.
 */
#include "app/library/ClipStripLayout.hpp"

#include <algorithm>

#include "app/library/ClipCard.hpp"
#include "app/library/ClipContainerBox.hpp"

namespace {

bool sameContainer(const ClipContainer& a, const ClipContainer& b) { return a.kind == b.kind && a.name == b.name; }

constexpr long long kCardStep = ClipCard::cardSize.width() + ClipContainerBox::cardSpacing;

long long runWidth(const StripRun& run)
{
    if (!run.boxTitle)
        return ClipCard::cardSize.width();
    // Three cards give 3 * 214 - 18 + 16 = 640: the gap after the last card comes off and both box
    // sides go on.
    return run.count * kCardStep - ClipContainerBox::cardSpacing + 2 * ClipContainerBox::side;
}

int runHeight(const StripRun& run)
{
    return (run.boxTitle ? ClipContainerBox::header : 0) + ClipCard::cardSize.height() + ClipContainerBox::margin;
}

} // namespace

QString containerTitle(const ClipContainer& container)
{
    const QString kind = container.kind == ClipContainer::Kind::multicam ? "Multicam Clip" : "Compound Clip";
    return kind + " - " + QString::fromStdString(container.name);
}

std::vector<StripRun> stripRuns(const std::vector<ClipRecord>& clips)
{
    std::vector<StripRun> runs;
    const int count = int(clips.size());
    for (int i = 0; i < count;) {
        const auto& container = clips[size_t(i)].container;
        if (!container) {
            runs.push_back({i, 1, std::nullopt});
            ++i;
            continue;
        }
        int end = i + 1;
        // Stops at a clip with no container or a different one, so a container that turns up again
        // later starts a new run.
        while (end < count && clips[size_t(end)].container && sameContainer(*clips[size_t(end)].container, *container))
            ++end;
        runs.push_back({i, end - i, containerTitle(*container)});
        i = end;
    }
    return runs;
}

int stripHeight(const std::vector<StripRun>& runs)
{
    const bool boxed = std::any_of(runs.begin(), runs.end(), [](const StripRun& run) { return run.boxTitle; });
    return ClipCard::cardSize.height() + ClipContainerBox::margin + (boxed ? ClipContainerBox::header : 0);
}

StripPlaces stripPlaces(const std::vector<StripRun>& runs)
{
    StripPlaces places;
    places.runLeft.reserve(runs.size());
    for (const StripRun& run : runs) {
        // The gap goes before each run but the first, so none trails at the end: two lone cards
        // start at 0 and 214 and make the strip 410 wide.
        if (!places.runLeft.empty())
            places.width += kStripSpacing;
        places.runLeft.push_back(places.width);
        places.width += runWidth(run);
    }
    return places;
}

QRect runRect(const StripRun& run, long long left, int height)
{
    // Runs stand on the bottom edge: in a strip 154 tall, a box starts at 0 and a lone card, 127
    // high, at 27.
    return QRect(int(left), height - runHeight(run), int(runWidth(run)), runHeight(run));
}

QRect cardRect(const StripRun& run, long long left, int index, int height)
{
    const long long x = run.boxTitle ? left + ClipContainerBox::side + (index - run.first) * kCardStep : left;
    const int y = height - ClipContainerBox::margin - ClipCard::cardSize.height();
    return QRect(QPoint(int(x), y), ClipCard::cardSize);
}

std::pair<std::size_t, std::size_t> runsMeeting(const std::vector<StripRun>& runs, const StripPlaces& places,
                                                long long from, long long to)
{
    const auto& left = places.runLeft;
    // The first run that ends after `from`: the one before the first run starting after it, unless
    // that one ends at or before `from`.
    std::size_t first = std::size_t(std::upper_bound(left.begin(), left.end(), from) - left.begin());
    // With lone cards at 0 and 214, a `from` of 195 steps back to run 0, while 200 lies in the gap
    // and stays at run 1.
    if (first > 0 && left[first - 1] + runWidth(runs[first - 1]) > from)
        --first;
    const std::size_t last = std::size_t(std::lower_bound(left.begin(), left.end(), to) - left.begin());
    // Keeps the pair in order, and so empty, when `to` lies before `from`.
    return {first, std::max(first, last)};
}

std::optional<std::size_t> runOf(const std::vector<StripRun>& runs, int index)
{
    const auto after =
        std::upper_bound(runs.begin(), runs.end(), index, [](int i, const StripRun& run) { return i < run.first; });
    if (after == runs.begin())
        return std::nullopt;
    const std::size_t run = std::size_t(after - runs.begin()) - 1;
    // The last run that starts at or before the index may still end before it, as for an index
    // past the last clip.
    if (index >= runs[run].first + runs[run].count)
        return std::nullopt;
    return run;
}
