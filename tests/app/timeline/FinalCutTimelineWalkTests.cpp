/*
 * Checks how the walk through a project's spine turns nested elements into a flat list of clip
 * records with timeline positions, source positions, lanes, containers and cuts. A child's offset
 * is counted in its parent's local time, so a position is the parent's position plus the child's
 * offset less the parent's start. Compound, sync and multicam clips show their content through a
 * window that trims or drops it, and multicam angle clips are recorded once with a list of cuts.
 * What cannot be imported adds to a skipped count. Limits on depth, clips and visits turn runaway
 * documents into a DocumentError.
 */
#include <gtest/gtest.h>

#include "app/timeline/FinalCutTimeline.hpp"
#include "tests/app/timeline/TimelineFixtures.hpp"

using namespace FinalCutTimeline;
using namespace timeline_fixtures;

namespace {

// name, timelineStart, sourceIn, sourceDuration
struct Expected {
    std::string name;
    double start;
    // Seconds from the beginning of the media file, so the asset's own start is already
    // subtracted.
    double in;
    double duration;
};

// Compares the records in list order, so a test also fixes the order in which clips are delivered.
// It returns void because ASSERT macros leave the function with a plain return.
void expectClips(const Timeline& timeline, const std::vector<Expected>& expected, int skipped)
{
    EXPECT_EQ(timeline.skipped, skipped);
    ASSERT_EQ(timeline.clips.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ClipRecord& clip = timeline.clips[i];
        SCOPED_TRACE("clip " + std::to_string(i));
        EXPECT_EQ(clip.name, expected[i].name);
        // The three times are optional, so they are checked before being dereferenced below.
        ASSERT_TRUE(clip.timelineStart && clip.sourceIn && clip.sourceDuration);
        EXPECT_NEAR(*clip.timelineStart, expected[i].start, 1e-9);
        EXPECT_NEAR(*clip.sourceIn, expected[i].in, 1e-9);
        EXPECT_NEAR(*clip.sourceDuration, expected[i].duration, 1e-9);
        // A plain clip's representative second is the one at which it starts in its source.
        EXPECT_EQ(clip.seconds, *clip.sourceIn);
    }
}

// Wraps a spine in a media resource whose sequence starts at 0 s, so an offset in the spine is
// directly the time inside the compound.
std::string compoundMedia(const std::string& id, const std::string& spine, const std::string& attributes = "")
{
    return "<media id=\"" + id + "\" " + attributes + "><sequence tcStart=\"0s\"><spine>" + spine +
        "</spine></sequence></media>";
}

} // namespace

TEST(FinalCutTimelineWalk, PlacesAssetClipsOnTheSequence)
{
    // The sequence starts at 3600 s, so offset 3610 becomes 10. The r2 asset starts at 10 s: a
    // clip start of 15 gives 5 s into the file, no start means the beginning of the file, and a
    // start of 4, which would give -6, is held at 0.
    const Timeline timeline =
        only(document(asset("r1") + asset("r2", "10s"),
                      "<asset-clip ref=\"r1\" offset=\"3610s\" name=\"First\" start=\"5s\" duration=\"3s\"/>"
                      "<asset-clip ref=\"r1\" offset=\"3613s\" duration=\"2s\"/>"
                      "<asset-clip ref=\"r2\" offset=\"3615s\" start=\"15s\" duration=\"1s\" lane=\"2\"/>"
                      "<asset-clip ref=\"r2\" offset=\"3616s\" start=\"4s\" duration=\"1s\"/>",
                      "3600s"));
    expectClips(timeline, {{"First", 10, 5, 3}, {"Asset r1", 13, 0, 2}, {"Asset r2", 15, 5, 1}, {"Asset r2", 16, 0, 1}},
                0);
    EXPECT_EQ(timeline.clips[0].path, "/media/r1.mov");
    EXPECT_EQ(timeline.clips[2].lane, 2);
    EXPECT_FALSE(timeline.clips[0].lane);
    EXPECT_FALSE(timeline.clips[0].container);
    // Two uses of the same asset are separate records and must not share an id.
    EXPECT_NE(timeline.clips[0].id, timeline.clips[1].id);
    EXPECT_EQ(timeline.clips[0].grade, Grade());
}

TEST(FinalCutTimelineWalk, CountsWhatItCannotImport)
{
    // r1 can be imported, r9 has no video and web does not point at a local file, which gives the
    // three outcomes of a clip, an uncounted omission and a counted skip.
    const std::string resources = asset("r1") +
        "<asset id=\"r9\" hasVideo=\"0\" duration=\"5s\" src=\"file:///a.wav\"/>" +
        "<asset id=\"web\" hasVideo=\"1\" duration=\"5s\" src=\"https://example.com/a.mov\"/>";
    // A clip with an unknown asset counts as skipped, but the clip connected to it is still read:
    // 1 and 1. An audio-only clip is passed over uncounted and its child read, while a disabled
    // clip takes its child with it and counts nothing. Missing, zero and negative durations count
    // once each, and an audition counts once however many choices it holds. Clips inside gaps and
    // titles are read, but an unknown element hides its content without a count.
    const struct {
        const char* spine;
        int clips;
        int skipped;
    } cases[] = {
        {"<asset-clip ref=\"nope\" duration=\"2s\"><asset-clip ref=\"r1\" offset=\"1s\" duration=\"1s\"/></asset-clip>",
         1, 1},
        {"<asset-clip duration=\"2s\"/>", 0, 1},
        {"<asset-clip ref=\"r9\" duration=\"2s\"><video ref=\"r1\" offset=\"1s\" duration=\"1s\"/></asset-clip>", 1, 0},
        {"<asset-clip ref=\"r1\" enabled=\"0\" duration=\"2s\"><asset-clip ref=\"r1\" duration=\"1s\"/></asset-clip>",
         0, 0},
        {"<asset-clip ref=\"web\" duration=\"2s\"/>", 0, 1},
        {"<asset-clip ref=\"r1\"/><asset-clip ref=\"r1\" duration=\"0s\"/><asset-clip ref=\"r1\" duration=\"-1s\"/>", 0,
         3},
        {"<asset-clip ref=\"r1\" duration=\"2s\"><timeMap><timept time=\"0s\" value=\"0s\"/></timeMap></asset-clip>", 0,
         1},
        {"<audition><asset-clip ref=\"r1\" duration=\"2s\"/><asset-clip ref=\"r1\" duration=\"2s\"/></audition>", 0, 1},
        {"<gap duration=\"5s\"><asset-clip ref=\"r1\" duration=\"1s\"/></gap><title duration=\"1s\">"
         "<video ref=\"r1\" duration=\"1s\"/></title><transition duration=\"1s\"/><marker/>",
         2, 0},
        {"<unknown-thing><asset-clip ref=\"r1\" duration=\"1s\"/></unknown-thing>", 0, 0},
        {"<video ref=\"r1\" duration=\"1s\"><timeMap/></video><video ref=\"r9\" duration=\"1s\"/><video ref=\"x\"/>", 0,
         1},
        {"<clip duration=\"2s\"><audio ref=\"r9\"/></clip><clip duration=\"2s\"><video ref=\"web\"/></clip>", 0, 2},
        {"<ref-clip ref=\"none\" duration=\"2s\"/><mc-clip ref=\"none\" duration=\"2s\"/><sync-clip/>", 0, 3},
    };
    // Each case is a project of its own, so the counts start afresh; the spine is printed on
    // failure because the table has no names.
    for (const auto& c : cases) {
        const Timeline timeline = only(document(resources, c.spine));
        EXPECT_EQ(timeline.clips.size(), size_t(c.clips)) << c.spine;
        EXPECT_EQ(timeline.skipped, c.skipped) << c.spine;
    }
}

TEST(FinalCutTimelineWalk, ReadsConnectedClipsAndSecondaryStorylines)
{
    // B sits at 102 in A's local time, which starts at 100, so it lands at 10 + (102 - 100) = 12.
    // The storyline at 105 lands at 15, and C and D count from there, giving 15 and 17. The gap
    // works like a clip: E is at 30 + (3601 - 3600) = 31.
    const Timeline timeline = only(document(
        asset("r1"),
        "<asset-clip ref=\"r1\" name=\"A\" offset=\"10s\" start=\"100s\" duration=\"20s\">"
        "<asset-clip ref=\"r1\" name=\"B\" lane=\"1\" offset=\"102s\" duration=\"1s\"/>"
        "<spine lane=\"2\" offset=\"105s\"><asset-clip ref=\"r1\" name=\"C\" offset=\"0s\" start=\"30s\" "
        "duration=\"2s\"/>"
        "<asset-clip ref=\"r1\" name=\"D\" offset=\"2s\" duration=\"2s\" lane=\"2\"/></spine></asset-clip>"
        "<gap offset=\"30s\" start=\"3600s\" duration=\"10s\"><asset-clip ref=\"r1\" name=\"E\" offset=\"3601s\" "
        "duration=\"1s\"/></gap>"));
    expectClips(timeline, {{"A", 10, 100, 20}, {"B", 12, 0, 1}, {"C", 15, 30, 2}, {"D", 17, 0, 2}, {"E", 31, 0, 1}}, 0);
    EXPECT_EQ(timeline.clips[1].lane, 1);
    EXPECT_FALSE(timeline.clips[2].lane); // a storyline's lane is not given to its clips
    EXPECT_EQ(timeline.clips[3].lane, 2);
}

TEST(FinalCutTimelineWalk, ReadsClipsStillsAndRetimes)
{
    // In K the audio element comes first, yet the clip takes its source from the video element.
    // The still s has a start of 3 s but shows source position 0.
    const Timeline timeline = only(document(
        asset("r1", "50s") + "<asset id=\"s\" hasVideo=\"1\" duration=\"0s\" src=\"file:///s.png\"/>",
        "<clip name=\"K\" offset=\"0s\" start=\"10s\" duration=\"4s\"><audio ref=\"r1\"/>"
        "<video ref=\"r1\" offset=\"8s\" start=\"60s\"/><adjust-volume amount=\"-96dB\"/></clip>"
        "<video ref=\"s\" offset=\"4s\" start=\"3s\" duration=\"2s\"/>"
        "<asset-clip ref=\"r1\" offset=\"6s\" start=\"52s\" duration=\"4s\"><timeMap><timept time=\"50s\" "
        "value=\"50s\"/>"
        "<timept time=\"60s\" value=\"70s\"/></timeMap></asset-clip>"
        "<clip name=\"R\" offset=\"10s\" start=\"10s\" duration=\"4s\"><video ref=\"r1\" offset=\"8s\" start=\"60s\"/>"
        "<timeMap><timept time=\"0s\" value=\"0s\"/><timept time=\"20s\" value=\"40s\"/></timeMap></clip>"));
    // The clip: 10 - 8 + 60 - 50 into the file; the retimed clip runs at double speed from 2 s in.
    // The retimed clip R maps its local 10 and 14 to 20 and 28, shown at 60 + (v - 8) - 50.
    expectClips(timeline, {{"K", 0, 12, 4}, {"s", 4, 0, 2}, {"Asset r1", 6, 4, 4}, {"R", 10, 22, 4}}, 0);
    EXPECT_EQ(timeline.clips[3].retime, (std::vector<std::vector<double>>{{0, 22}, {4, 30}}));
    // -96 dB is taken as full silence: the factor is exactly 0, where the usual formula would give
    // about 0.000016.
    EXPECT_EQ(timeline.clips[0].volume, 0.0);
    EXPECT_FALSE(timeline.clips[0].retime);
    // The points are clip time against file time. Local 52 and 56 map to 54 and 62, and less the
    // asset start of 50 that is 4 and 12 over four seconds on the timeline.
    EXPECT_EQ(timeline.clips[2].retime, (std::vector<std::vector<double>>{{0, 4}, {4, 12}}));
}

TEST(FinalCutTimelineWalk, EntersCompoundClipsInsideTheirWindow)
{
    // c1 holds ten seconds of r1 from source 30, c2 shows c1 through a narrower window, and c3 has
    // a sequence that does not start at 0.
    const std::string resources = asset("r1") +
        compoundMedia("c1", "<asset-clip ref=\"r1\" offset=\"0s\" start=\"30s\" duration=\"10s\"/>",
                      "name=\"Inner Media\"") +
        compoundMedia("c2",
                      "<ref-clip ref=\"c1\" name=\"Inner\" offset=\"1s\" start=\"2s\" duration=\"3s\" lane=\"4\"/>") +
        "<media id=\"c3\"><sequence tcStart=\"3600s\"><spine><asset-clip ref=\"r1\" offset=\"3600s\" start=\"7s\" "
        "duration=\"5s\"/></spine></sequence></media>";
    // Trimming the front moves the source in-point by the same amount: Comp enters c1 at 5 s, so
    // 30 + 5 = 35, and the use inside c2 enters at 2 s, so 32. The third use starts at 9.9996 s,
    // leaving 0.0004 s of the inner clip, which is dropped without being counted as skipped.
    const Timeline timeline =
        only(document(resources,
                      "<ref-clip ref=\"c1\" name=\"Comp\" offset=\"20s\" start=\"5s\" duration=\"4s\">"
                      "<asset-clip ref=\"r1\" name=\"Connected\" lane=\"1\" offset=\"6s\" duration=\"1s\"/></ref-clip>"
                      "<ref-clip ref=\"c2\" offset=\"30s\" duration=\"10s\" lane=\"3\"/>"
                      "<ref-clip ref=\"c1\" offset=\"40s\" start=\"9.9996s\" duration=\"1s\"/>"
                      "<ref-clip ref=\"c3\" offset=\"50s\" duration=\"5s\"/>"));
    // The inner clip lies at 15 and is cut to [20, 24]; in c2 it lies at 29 and shows [31, 34].
    // Without a start, c3 shows its sequence from its tcStart.
    expectClips(timeline,
                {{"Asset r1", 20, 35, 4}, {"Connected", 21, 0, 1}, {"Asset r1", 31, 32, 3}, {"Asset r1", 50, 7, 5}}, 0);
    // The name on the use goes before the name of the media, which here is Inner Media.
    EXPECT_EQ(timeline.clips[0].container, (ClipContainer{ClipContainer::Kind::compound, "Comp", std::nullopt}));
    // This clip is attached to the compound's use and does not lie inside its sequence, so it has
    // no container and is not cut to the window.
    EXPECT_FALSE(timeline.clips[1].container);
    // The container is the outermost use. Neither that use nor c2 has a name, so the default
    // applies even though the use inside is called Inner.
    EXPECT_EQ(timeline.clips[2].container,
              (ClipContainer{ClipContainer::Kind::compound, "Compound Clip", std::nullopt}));
    EXPECT_EQ(timeline.clips[2].lane, 3); // the outermost lane wins
}

TEST(FinalCutTimelineWalk, StopsEnteringAtTheContainerDepth)
{
    // c1 holds a clip; c<n> holds c<n-1>; the project uses c<n>.
    const auto nested = [](int levels) {
        // Each level is a separate media resource that refers to the one below, so the XML stays
        // shallow and the document depth limit does not interfere.
        std::string resources = asset("r1") + compoundMedia("c1", "<asset-clip ref=\"r1\" duration=\"5s\"/>");
        for (int i = 2; i <= levels; ++i)
            resources += compoundMedia("c" + std::to_string(i),
                                       "<ref-clip ref=\"c" + std::to_string(i - 1) + "\" duration=\"5s\"/>");
        return only(document(resources, "<ref-clip ref=\"c" + std::to_string(levels) + "\" duration=\"5s\"/>"));
    };
    const Timeline eight = nested(kMaxContainerDepth);
    EXPECT_EQ(eight.clips.size(), 1u);
    EXPECT_EQ(eight.skipped, 0);
    // One level more and the innermost use is not entered: its clip is lost, and the refused use
    // counts as a single skip while the document itself is still accepted.
    const Timeline nine = nested(kMaxContainerDepth + 1);
    EXPECT_TRUE(nine.clips.empty());
    EXPECT_EQ(nine.skipped, 1);
}

TEST(FinalCutTimelineWalk, RefusesCompoundsThatMultiplyWithoutEnd)
{
    // Each level uses the one below it ten times: 10^8 clips.
    std::string resources = asset("r1") + compoundMedia("c0", "<asset-clip ref=\"r1\" duration=\"5s\"/>");
    // The levels stop at c7, so the nesting stays within the container depth and cannot be what
    // refuses the document; the growth in clips and visits has to be.
    for (int level = 1; level < kMaxContainerDepth; ++level) {
        std::string uses;
        for (int i = 0; i < 10; ++i)
            uses += "<ref-clip ref=\"c" + std::to_string(level - 1) + "\" offset=\"" + std::to_string(i * 5) +
                "s\" duration=\"5s\"/>";
        resources += compoundMedia("c" + std::to_string(level), uses);
    }
    EXPECT_THROW(read(document(resources, "<ref-clip ref=\"c7\" duration=\"50s\"/>"), std::nullopt), DocumentError);
}

// Compounds c1 ... c<levels> each use the one below ten times, end to end; c0 holds one clip of
// 5 s. The project uses the top one `uses` times, then holds `more`: uses x 10^levels clips and
// those of `more`.
std::string compoundBomb(int levels, int uses, const std::string& more = "")
{
    // c0 is the base of the chain; each compound added below refers to the previous one, so the
    // text grows by ten short elements a level while the clips grow tenfold.
    std::string resources = asset("r1") + compoundMedia("c0", "<asset-clip ref=\"r1\" duration=\"5s\"/>");
    const auto usesOf = [](int level, int count) {
        // A use at a given level lasts 5 x 10^level seconds: level 0 is 5 s, level 2 is 500 s with
        // uses at 0, 500, 1000 and so on. The exact length matters, because a shorter window would
        // hide clips and a shorter step would overlap them.
        long long length = 5;
        for (int i = 0; i < level; ++i)
            length *= 10;
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<ref-clip ref=\"c" + std::to_string(level) + "\" offset=\"" + std::to_string(i * length) +
                "s\" duration=\"" + std::to_string(length) + "s\"/>";
        return text;
    };
    for (int level = 1; level <= levels; ++level)
        resources += compoundMedia("c" + std::to_string(level), usesOf(level - 1, 10));
    return document(resources, usesOf(levels, uses) + more);
}

TEST(FinalCutTimelineWalk, BoundsTheClipsOfADocument)
{
    // 3.4 KB asking for 800,000 clips (2.9 GB): refused once the bound is passed.
    const std::string bomb = compoundBomb(5, 8);
    EXPECT_LT(bomb.size(), 4000u);
    try {
        read(bomb, std::nullopt);
        ADD_FAILURE() << "read the bomb";
    } catch (const DocumentError& error) {
        EXPECT_STREQ(error.what(), "The FCPXML is too complex to import.");
    }
    // The bound itself is allowed; one clip past it is enough to refuse.
    EXPECT_EQ(only(compoundBomb(4, 10)).clips.size(), size_t(kMaxClips));
    EXPECT_THROW(read(compoundBomb(4, 10, "<asset-clip ref=\"r1\" offset=\"600000s\" duration=\"5s\"/>"), std::nullopt),
                 DocumentError);
}

TEST(FinalCutTimelineWalk, OneVisitBudgetServesTheWholeDocument)
{
    // Every project walks the same compound of 1,000 gaps: about 1,000 visits each.
    std::string gaps;
    for (int i = 0; i < 1000; ++i)
        gaps += "<gap duration=\"1s\"/>";
    // Gaps yield no clips, so the clip bound cannot be reached here and the visits alone decide.
    const auto projects = [&gaps](int count) {
        std::string xml = "<fcpxml version=\"1.11\"><resources>" + compoundMedia("heavy", gaps) + "</resources>";
        for (int i = 0; i < count; ++i)
            xml +=
                "<project><sequence><spine><ref-clip ref=\"heavy\" duration=\"1000s\"/></spine></sequence></project>";
        return xml + "</fcpxml>";
    };
    // About 900,000 visits pass and about a million do not. If the budget were renewed for each
    // project, neither count would come near it. The 900 timelines are returned even though they
    // hold no clips.
    EXPECT_EQ(read(projects(900), std::nullopt).size(), 900u);
    EXPECT_THROW(read(projects(1000), std::nullopt), DocumentError);
}

TEST(FinalCutTimelineWalk, CountsTheAngleClipsEachMulticamUseLooksAt)
{
    // Angle A holds one clip, angle B 2,000; each of 600 uses shows one angle. 50,000 clips in an
    // angle used 200,000 times took minutes while costing few visits.
    std::string wide;
    // Angle B's clips begin at 1000 s while each use shows just the first second of the multicam,
    // so none of them is ever visible. Looking through them still has a cost.
    for (int i = 0; i < 2000; ++i)
        wide += "<asset-clip ref=\"r1\" offset=\"" + std::to_string(1000 + i) + "s\" duration=\"1s\"/>";
    const std::string multicam = "<media id=\"m1\" name=\"MC\"><multicam tcStart=\"0s\"><mc-angle angleID=\"A\">"
                                 "<asset-clip ref=\"r1\" duration=\"1s\"/></mc-angle><mc-angle angleID=\"B\">" +
        wide + "</mc-angle></multicam></media>";
    const auto uses = [&multicam](const char* angle) {
        std::string spine;
        // The uses lie one second apart and show the same second of the angle, so what differs
        // between the two runs is the number of clips in the chosen angle.
        for (int i = 0; i < 600; ++i)
            spine += "<mc-clip ref=\"m1\" offset=\"" + std::to_string(i) + "s\" duration=\"1s\"><mc-source angleID=\"" +
                angle + "\"/></mc-clip>";
        return document(asset("r1") + multicam, spine);
    };
    // With angle A each use looks at one clip, 600 looks in all. The 2001 records are A's single
    // clip and B's 2,000, since unseen angle clips are listed too.
    EXPECT_EQ(only(uses("A")).clips.size(), 2001u); // every angle clip, A's with its 600 cuts
    // With angle B it is 600 x 2,000 = 1.2 million looks, which the limit must refuse although the
    // spine is just as long.
    EXPECT_THROW(read(uses("B"), std::nullopt), DocumentError);
}

TEST(FinalCutTimelineWalk, DropsWhatAWindowHidesAndWhatOverflows)
{
    const std::string resources = asset("r1") +
        compoundMedia("c1",
                      "<asset-clip ref=\"r1\" offset=\"0s\" duration=\"2s\"/>"
                      "<asset-clip ref=\"r1\" offset=\"1e308s\" duration=\"1e308s\"/>");
    // The window from 1.9995 s leaves 0.0005 s of a clip that ends at 2 s, too little to keep.
    // 1e308 + 1e308 is beyond the largest double, about 1.8e308, and becomes infinity, which must
    // not reach a clip record.
    const Timeline timeline =
        only(document(resources,
                      "<ref-clip ref=\"c1\" start=\"1.9995s\" duration=\"1s\"/>"
                      "<gap offset=\"1e308s\" start=\"-1e308s\" duration=\"1s\"><asset-clip ref=\"r1\" "
                      "offset=\"1e308s\" duration=\"1s\"/></gap>"));
    EXPECT_TRUE(timeline.clips.empty());
    EXPECT_EQ(timeline.skipped, 1); // only the clip that ends past any time
}

TEST(FinalCutTimelineWalk, EntersSyncClips)
{
    // The sync clip shows local 100 to 105 at 10 to 15. Its first clip begins at 98, two seconds
    // before the window, so it is cut to start at 10 with source position 2 and to last 5 s. The
    // clip at 101 lands at 11 and keeps its length. The last sync clip has a time map without
    // points and is the one skip.
    const Timeline timeline =
        only(document(asset("r1"),
                      "<sync-clip name=\"S\" offset=\"10s\" start=\"100s\" duration=\"5s\" lane=\"-2\">"
                      "<asset-clip ref=\"r1\" offset=\"98s\" duration=\"10s\"/><asset-clip ref=\"r1\" offset=\"101s\" "
                      "duration=\"1s\" lane=\"5\"/></sync-clip><sync-clip duration=\"1s\"><timeMap/></sync-clip>"));
    expectClips(timeline, {{"Asset r1", 10, 2, 5}, {"Asset r1", 11, 0, 1}}, 1);
    EXPECT_EQ(timeline.clips[0].lane, -2);
    EXPECT_EQ(timeline.clips[1].lane, -2); // the container's lane wins over the clip's
    // A sync clip trims and moves its content like a compound but is not recorded as a container.
    EXPECT_FALSE(timeline.clips[0].container);
}

TEST(FinalCutTimelineWalk, ListsEveryAngleClipOfAMulticamWithItsCuts)
{
    // The multicam's time starts at 100 s. Angle A has a clip from 100 to 120, B has clips at 105
    // to 120 and 150 to 155, and C refers to an unknown asset.
    const std::string multicam =
        "<media id=\"m1\" name=\"MC\"><multicam tcStart=\"100s\">"
        "<mc-angle name=\"Wide\" angleID=\"A\"><asset-clip ref=\"r1\" offset=\"100s\" start=\"10s\" duration=\"20s\"/>"
        "</mc-angle><mc-angle name=\"Close\" angleID=\"B\"><gap offset=\"100s\" duration=\"5s\"/>"
        "<asset-clip ref=\"r2\" offset=\"105s\" duration=\"15s\"/><asset-clip ref=\"r2\" offset=\"150s\" "
        "duration=\"5s\"/></mc-angle><mc-angle angleID=\"C\"><asset-clip ref=\"nope\" duration=\"1s\"/></mc-angle>"
        "</multicam></media>";
    // Each use names the angle that supplies its picture with srcEnable all or video; an angle
    // marked audio shows nothing. So the first use shows B, the second A and the third no angle at
    // all.
    const Timeline timeline = only(document(
        asset("r1") + asset("r2") + multicam,
        "<asset-clip ref=\"r1\" offset=\"0s\" duration=\"50s\"/>"
        "<mc-clip ref=\"m1\" offset=\"50s\" start=\"102s\" duration=\"4s\" lane=\"1\"><mc-source angleID=\"A\" "
        "srcEnable=\"audio\"/><mc-source angleID=\"B\" srcEnable=\"all\"/></mc-clip>"
        "<asset-clip ref=\"r1\" name=\"Same place\" offset=\"50s\" duration=\"1s\"/>"
        "<mc-clip ref=\"m1\" offset=\"60s\" duration=\"3s\"><mc-source angleID=\"A\" srcEnable=\"video\"/></mc-clip>"
        "<mc-clip ref=\"m1\" offset=\"70s\" duration=\"3s\"><mc-source angleID=\"B\" srcEnable=\"audio\"/></mc-clip>"));

    // Use 1 shows B's first clip from 5 s of the multicam's time (timeline 53 - 54), use 2 shows A
    // from its start; B's second clip is never shown.
    ASSERT_EQ(timeline.clips.size(), 5u);
    // Angle C's unknown asset counts once, although the multicam is used three times.
    EXPECT_EQ(timeline.skipped, 1);
    EXPECT_EQ(timeline.clips[0].name, "Asset r1");
    // This clip follows the first multicam use in the spine, yet it comes before the angle clips,
    // which are appended after the plain ones.
    EXPECT_EQ(timeline.clips[1].name, "Same place");
    const ClipRecord& wide = timeline.clips[2];
    const ClipRecord& close = timeline.clips[3];
    const ClipRecord& unseen = timeline.clips[4];
    EXPECT_EQ(wide.container, (ClipContainer{ClipContainer::Kind::multicam, "MC", "Wide"}));
    // A cut holds timeline position, length, source position and lane. The second use has no
    // start, so it begins at the multicam's 100 s, where A's clip shows source 10.
    EXPECT_EQ(wide.cuts, (std::vector<ClipCut>{{60, 3, 10, std::nullopt}}));
    EXPECT_EQ(wide.timelineStart, 60.0);
    // The first use shows 102 to 106 at timeline 50 to 54. B's clip begins at 105, so it appears
    // at 50 + (105 - 102) = 53 for one second, from source 0 and on the lane of the use.
    EXPECT_EQ(close.cuts, (std::vector<ClipCut>{{53, 1, 0, 1}}));
    EXPECT_EQ(close.timelineStart, 53.0);
    EXPECT_EQ(close.lane, 1);
    EXPECT_EQ(close.seconds, 0.0);
    EXPECT_EQ(unseen.container, (ClipContainer{ClipContainer::Kind::multicam, "MC", "Close"}));
    EXPECT_EQ(unseen.cuts, std::vector<ClipCut>{});
    // Without a cut to place it, the clip takes the position of the multicam's first use, which is
    // 50, and gets no lane.
    EXPECT_EQ(unseen.timelineStart, 50.0);
    EXPECT_FALSE(unseen.lane);
}

TEST(FinalCutTimelineWalk, NamesContainersByTheirFallbacks)
{
    const std::string multicams =
        "<media id=\"m1\"><multicam><mc-angle angleID=\"A\"><asset-clip ref=\"r1\" duration=\"5s\"/></mc-angle>"
        "</multicam></media><media id=\"m2\"><multicam><mc-angle angleID=\"A\"><asset-clip ref=\"r1\" "
        "duration=\"5s\"/></mc-angle></multicam></media>";
    // Neither multicam media has a name. The first use has one of its own to fall back on, the
    // second has none and gets the default.
    const Timeline timeline = only(document(asset("r1") + multicams,
                                            "<mc-clip ref=\"m1\" name=\"Use\" duration=\"1s\"/>"
                                            "<mc-clip ref=\"m2\" offset=\"1s\" duration=\"1s\"/>"));
    ASSERT_EQ(timeline.clips.size(), 2u);
    EXPECT_EQ(timeline.clips[0].container->name, "Use");
    EXPECT_EQ(timeline.clips[1].container->name, "Multicam Clip");
    EXPECT_EQ(timeline.clips[0].cuts, std::vector<ClipCut>{}); // no source: no cut
}

TEST(FinalCutTimelineWalk, KeepsAnglesCollectedAroundANestedMulticam)
{
    const std::string resources = asset("r1") + asset("r2") +
        "<media id=\"inner\"><multicam><mc-angle angleID=\"X\"><asset-clip ref=\"r2\" duration=\"5s\"/></mc-angle>"
        "</multicam></media><media id=\"outer\" name=\"Outer\"><multicam><mc-angle angleID=\"A\">"
        "<asset-clip ref=\"r1\" duration=\"2s\"/><mc-clip ref=\"inner\" offset=\"2s\" duration=\"1s\"/>"
        "<asset-clip ref=\"r1\" offset=\"3s\" duration=\"2s\"/></mc-angle></multicam></media>";
    // The inner multicam is used at 2 s, between the two clips of the outer angle, so it is met
    // while that angle is still being collected. Entering it must neither lose the first outer
    // clip nor slip its own clip in before the second.
    const Timeline timeline = only(document(resources, "<mc-clip ref=\"outer\" duration=\"5s\"/>"));
    // Both clips of the outer angle, then the inner multicam's clip.
    ASSERT_EQ(timeline.clips.size(), 3u);
    EXPECT_EQ(timeline.clips[0].path, "/media/r1.mov");
    EXPECT_EQ(timeline.clips[1].path, "/media/r1.mov");
    EXPECT_EQ(timeline.clips[2].path, "/media/r2.mov");
}

TEST(FinalCutTimelineWalk, TrimsRetimesStillsAndCutsToTheWindow)
{
    // c1 shows [4, 6] of its own time at 20: a double-speed clip and a still that both start at 16.
    // c2 shows [10, 15] of a multicam use that starts at 90, on the compound's lane.
    const std::string resources = asset("r1") +
        "<asset id=\"s\" hasVideo=\"1\" duration=\"0s\" src=\"file:///s.png\"/>" +
        compoundMedia("c1",
                      "<asset-clip ref=\"r1\" offset=\"0s\" duration=\"10s\"><timeMap><timept time=\"0s\" "
                      "value=\"0s\"/><timept time=\"10s\" value=\"20s\"/></timeMap></asset-clip>"
                      "<video ref=\"s\" offset=\"0s\" duration=\"10s\"/>") +
        "<media id=\"m1\"><multicam tcStart=\"0s\"><mc-angle angleID=\"A\"><asset-clip ref=\"r1\" offset=\"0s\" "
        "duration=\"30s\"/></mc-angle></multicam></media>" +
        compoundMedia("c2",
                      "<mc-clip ref=\"m1\" offset=\"0s\" start=\"0s\" duration=\"30s\">"
                      "<mc-source angleID=\"A\" srcEnable=\"video\"/></mc-clip>");
    // c1 begins at 20 - 4 = 16 and c2 at 100 - 10 = 90, both ahead of their visible windows, so
    // each kind of record has to be trimmed at the front as well as at the end.
    const Timeline timeline = only(document(resources,
                                            "<ref-clip ref=\"c1\" offset=\"20s\" start=\"4s\" duration=\"2s\"/>"
                                            "<ref-clip ref=\"c2\" offset=\"100s\" start=\"10s\" "
                                            "duration=\"5s\" lane=\"2\"/>"));
    ASSERT_EQ(timeline.clips.size(), 3u);
    EXPECT_EQ(timeline.skipped, 0);

    const ClipRecord& retimed = timeline.clips[0];
    EXPECT_EQ(retimed.timelineStart, 20.0);
    EXPECT_EQ(retimed.sourceDuration, 2.0);
    EXPECT_EQ(retimed.sourceIn, 8.0); // 4 s into the clip at double speed
    EXPECT_EQ(retimed.seconds, 8.0);
    // The time map is moved, not trimmed: its points at 0 and 10 become -4 and 6 because the clip
    // now starts 4 s later. Reading it at 0 gives 8, which agrees with sourceIn.
    EXPECT_EQ(retimed.retime, (std::vector<std::vector<double>>{{-4, 0}, {6, 20}}));

    const ClipRecord& still = timeline.clips[1];
    EXPECT_EQ(still.timelineStart, 20.0);
    EXPECT_EQ(still.sourceDuration, 2.0);
    // Trimming 4 s off the front does not move the source position of a still, as it does for the
    // clip above.
    EXPECT_EQ(still.sourceIn, 0.0);
    EXPECT_EQ(still.container, (ClipContainer{ClipContainer::Kind::compound, "Compound Clip", std::nullopt}));

    // The multicam record sorts at its use's position (90), its cut is cut to the window.
    const ClipRecord& angle = timeline.clips[2];
    // The use would run from 90 to 120 but the window leaves 100 to 105. The source position moves
    // on by the ten hidden seconds, and the lane is the compound's, since the multicam use has
    // none.
    EXPECT_EQ(angle.cuts, (std::vector<ClipCut>{{100, 5, 10, 2}}));
    // The start is that of the first visible cut, not the hidden beginning at 90.
    EXPECT_EQ(angle.timelineStart, 100.0);
    EXPECT_EQ(angle.lane, 2);
    // An angle clip names its multicam as container even when that multicam is used inside a
    // compound. The angle has no name, so that part stays empty.
    EXPECT_EQ(angle.container, (ClipContainer{ClipContainer::Kind::multicam, "Multicam Clip", std::nullopt}));
}
