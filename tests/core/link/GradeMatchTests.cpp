/*
 * Checks how grades, ids and groups pass from the clips of an old timeline to those of a new one.
 * Matching runs in two passes: first on equal path and source in, each old clip serving once, then
 * on overlapping source material, where one old clip can serve several new ones. Clips left over
 * get an empty flow list and the default working space. The fixed cases show single rules, and the
 * last test compares GradeMatch::apply with a plain reference over random timelines.
 */
#include <cmath>
#include <list>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "core/link/GradeMatch.hpp"

namespace {

// Every clip gets a random id, so finding an old id in a result proves it was handed over. The
// exposure marks the grade in the same way.
ClipRecord clip(std::optional<std::string> path, std::optional<double> in, std::optional<double> duration,
                std::optional<double> start, double exposure = 0.0)
{
    ClipRecord c;
    c.id = Uuid::random();
    c.path = std::move(path);
    c.sourceIn = in;
    c.sourceDuration = duration;
    c.timelineStart = start;
    c.grade.exposure = exposure;
    return c;
}

TEST(GradeMatch, UnchangedTimelineKeepsEveryIdGradeAndGroup)
{
    std::vector<ClipRecord> old = {clip("a.mov", 0, 5, 0, 1), clip("b.mov", 2, 3, 5, 2)};
    old[1].group = Uuid::random();
    std::vector<ClipRecord> fresh = {clip("a.mov", 0, 5, 0), clip("b.mov", 2, 3, 5)};
    const auto result = GradeMatch::apply(fresh, old);
    ASSERT_EQ(result.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(result[i].id, old[i].id);
        EXPECT_EQ(result[i].grade, old[i].grade);
        EXPECT_EQ(result[i].group, old[i].group);
    }
}

TEST(GradeMatch, ExactMatchTakesTheNearestStartAndEachOldClipOnce)
{
    const std::vector<ClipRecord> old = {clip("a.mov", 1, 4, 10, 1), clip("a.mov", 1, 4, 20, 2)};
    // Start 18 is 2 away from the clip at 20 and 8 away from the one at 10. In the next case 15 is
    // 5 away from both, so order decides.
    auto result = GradeMatch::apply({clip("a.mov", 1, 4, 18)}, old);
    EXPECT_EQ(result[0].id, old[1].id);
    // Two new clips at the same distance: the earlier pool clip goes to the first.
    result = GradeMatch::apply({clip("a.mov", 1, 4, 15), clip("a.mov", 1, 4, 15)}, old);
    EXPECT_EQ(result[0].id, old[0].id);
    EXPECT_EQ(result[1].id, old[1].id);
}

TEST(GradeMatch, SplitClipShareTheGradeButOnlyOneTakesTheId)
{
    // The old clip covers file seconds 10 to 20. The first half has the same source in and takes
    // the id in pass 1; the second covers 16 to 20, matches by overlap alone, and finds the id
    // already taken.
    ClipRecord whole = clip("a.mov", 10, 10, 0, 0.7);
    whole.group = Uuid::random();
    ClipRecord first = clip("a.mov", 10, 4, 0);
    ClipRecord second = clip("a.mov", 16, 4, 6);
    const Uuid secondId = second.id;
    const auto result = GradeMatch::apply({first, second}, {whole});
    EXPECT_EQ(result[0].id, whole.id);
    EXPECT_EQ(result[1].id, secondId);
    EXPECT_EQ(result[1].grade, whole.grade);
    EXPECT_EQ(result[1].group, whole.group);
}

TEST(GradeMatch, OverlapPrefersTheLargestThenTheNearest)
{
    const std::vector<ClipRecord> old = {clip("a.mov", 0, 3, 0, 1), clip("a.mov", 4, 6, 50, 2),
                                         clip("a.mov", 4, 6, 8, 3)};
    // The new clip covers file seconds 2 to 8, the old ones 0 to 3 and twice 4 to 10. On the tie,
    // start 8 is 1 away from 9 and start 50 is 41 away.
    const auto result = GradeMatch::apply({clip("a.mov", 2, 6, 9)}, old);
    // Overlaps are 1, 4 and 4: the nearer of the two largest wins.
    EXPECT_EQ(result[0].id, old[2].id);
    EXPECT_DOUBLE_EQ(result[0].grade.exposure, 3);
}

TEST(GradeMatch, UnmatchedClipsAreResetToTheWideGamutWithNoNodes)
{
    const std::vector<ClipRecord> old = {clip("a.mov", 0, 3, 0, 1), clip(std::nullopt, std::nullopt, 2, 0, 4)};
    const struct {
        ClipRecord fresh;
        bool matches;
    } cases[] = {
        {clip("a.mov", 5, 3, 0), false},                // no overlap
        {clip("b.mov", 0, 3, 0), false},                // another file
        {clip("a.mov", 1, 0, 0), false},                // no length: pass 1 only
        {clip(std::nullopt, std::nullopt, 2, 9), true}, // absent path and source in match in pass 1
        {clip("a.mov", std::nullopt, 3, 0), false},     // no source in: pass 1 only
    };
    for (const auto& c : cases) {
        // Each case is matched alone against the full old list, so no case uses up a clip another
        // one needs.
        const ClipRecord result = GradeMatch::apply({c.fresh}, old)[0];
        if (c.matches) {
            EXPECT_EQ(result.id, old[1].id);
            continue;
        }
        // An unmatched clip keeps its own id and exposure; only the flows and the working space
        // are set.
        EXPECT_EQ(result.id, c.fresh.id);
        EXPECT_EQ(result.grade.flows, std::vector<Flow>{});
        EXPECT_EQ(result.grade.workingSpace, WorkingSpace::davinci);
        EXPECT_DOUBLE_EQ(result.grade.exposure, 0);
    }
}

// The matching rules walked plainly, clip by clip over every old clip: what the indexed matching
// must give on any input, ties and numbers that are not finite included.
std::vector<ClipRecord> plainMatch(std::vector<ClipRecord> clips, const std::vector<ClipRecord>& previous)
{
    // An absent start counts as 0 when distances are measured.
    const auto start = [](const ClipRecord& c) { return c.timelineStart.value_or(0.0); };
    const auto distance = [&](const ClipRecord& a, const ClipRecord& b) { return std::abs(start(a) - start(b)); };
    // Only clips with a source in and a positive length can overlap. A NaN length fails the
    // comparison and is left out too.
    const auto material = [](const ClipRecord& c) { return c.sourceIn && c.sourceDuration && *c.sourceDuration > 0; };
    // A copy that shrinks as clips are taken, in their original order; previous stays whole for
    // the second pass.
    std::list<ClipRecord> pool(previous.begin(), previous.end());
    std::set<Uuid> used;
    std::vector<bool> matched(clips.size());
    for (size_t i = 0; i < clips.size(); ++i) {
        auto best = pool.end();
        // The strict comparison keeps the earlier pool clip on a tie. A NaN distance compares
        // false both ways, so such a clip never displaces a candidate and, once chosen first, is
        // never displaced. A NaN source in equals nothing, itself included, while 0.0 and -0.0 are
        // equal.
        for (auto it = pool.begin(); it != pool.end(); ++it)
            if (it->path == clips[i].path && it->sourceIn == clips[i].sourceIn &&
                (best == pool.end() || distance(*it, clips[i]) < distance(*best, clips[i])))
                best = it;
        if (best == pool.end())
            continue;
        clips[i].id = best->id;
        clips[i].grade = best->grade;
        used.insert(best->id);
        matched[i] = true;
        pool.erase(best);
    }
    // Starts only after pass 1 has gone through all clips. Merged into one loop, an early clip
    // with a mere overlap could take the id that a later exact match is due.
    for (size_t i = 0; i < clips.size(); ++i) {
        if (matched[i] || !material(clips[i]))
            continue;
        const ClipRecord* best = nullptr;
        double most = 0;
        for (const ClipRecord& old : previous) {
            if (old.path != clips[i].path || !material(old))
                continue;
            const auto a = old.fileRange();
            const auto b = clips[i].fileRange();
            const double shared = std::min(a->second, b->second) - std::max(a->first, b->first);
            // Written as a negation so that a NaN overlap is skipped as well as an empty one.
            if (!(shared > 0))
                continue;
            if (!best || shared > most || (shared == most && distance(old, clips[i]) < distance(*best, clips[i]))) {
                best = &old;
                most = shared;
            }
        }
        if (!best)
            continue;
        clips[i].grade = best->grade;
        // The insert succeeds only for the first taker of an id. Later clips still have the grade
        // but keep their own id, so ids stay distinct.
        if (used.insert(best->id).second)
            clips[i].id = best->id;
        matched[i] = true;
    }
    for (size_t i = 0; i < clips.size(); ++i)
        if (!matched[i]) {
            clips[i].grade.flows = std::vector<Flow>{};
            clips[i].grade.workingSpace = WorkingSpace::davinci;
        }
    return clips;
}

TEST(GradeMatch, GivesWhatAPlainWalkGivesOnManyTimelines)
{
    // The fixed seed makes a failing round come up again when the same build is run again.
    std::mt19937 random(49);
    const auto pick = [&](const auto& values) { return values[random() % values.size()]; };
    const std::vector<std::optional<std::string>> paths{std::nullopt, "a.mov", "b.mov"};
    // Chosen to trip an index that groups clips by key: 0.0 and -0.0 are equal with different
    // bits, and NaN is not equal to itself.
    const std::vector<std::optional<double>> ins{std::nullopt, 0.0, -0.0, 1.0, 1.5, 2.0, 3.25, NAN};
    const std::vector<std::optional<double>> durations{std::nullopt, 0.0, 1.0, 2.5, 4.0, 40.0, INFINITY};
    // The distance between 1e308 and -1e308 overflows to infinity, so ties arise even among finite
    // starts.
    const std::vector<std::optional<double>> finiteStarts{std::nullopt, 0.0, -0.0, 1.0, 2.0, 3.0, 4.0, 1e308, -1e308};
    const std::vector<std::optional<double>> anyStarts{std::nullopt, 0.0, 2.0, 4.0, INFINITY, NAN, 1e308};
    for (int round = 0; round < 3000; ++round) {
        // One round in four also draws infinite and NaN starts.
        const auto& starts = round % 4 == 0 ? anyStarts : finiteStarts;
        const auto make = [&](int count, double exposure) {
            std::vector<ClipRecord> made;
            for (int i = 0; i < count; ++i)
                made.push_back(clip(pick(paths), pick(ins), pick(durations), pick(starts), exposure + i));
            return made;
        };
        // At most 23 clips a side, possibly none. Old exposures run from 1 and new ones from 100,
        // so a grade shows which clip it came from.
        const std::vector<ClipRecord> old = make(int(random() % 24), 1);
        const std::vector<ClipRecord> fresh = make(int(random() % 24), 100);
        const auto expected = plainMatch(fresh, old);
        const auto result = GradeMatch::apply(fresh, old);
        ASSERT_EQ(result.size(), expected.size());
        for (size_t i = 0; i < result.size(); ++i) {
            ASSERT_EQ(result[i].id, expected[i].id) << "round " << round << ", clip " << i;
            ASSERT_EQ(result[i].grade, expected[i].grade) << "round " << round << ", clip " << i;
        }
    }
}

} // namespace
