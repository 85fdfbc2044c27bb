// The plug-in's link traffic: grade and timeline files, the application check, the grade under a
// timeline time and frames.

#include <fstream>

#include <Imath/half.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/link/AppRunning.hpp"
#include "core/link/FrameFile.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkedTimeline.hpp"
#include "plugin/MirandelBridge.hpp"
#include "tests/plugin/ServiceTestSupport.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace service_tests;

// As with the timeline path below, the id must be a valid Uuid because the parse result is
// dereferenced unchecked.
std::filesystem::path gradeFile(const std::string& id) { return FinalCutLink::gradeURL(*Uuid::parse(id)); }
std::filesystem::path timelineFile(const std::string& id) { return FinalCutLink::timelineURL(*Uuid::parse(id)); }

// The name becomes part of the encoded text, so timelines with equal clips can still be told apart
// by the cache. A failed encoding throws from value() and fails the test.
std::string timelineText(std::vector<ClipRecord> clips, std::string name = "Timeline")
{
    FinalCutLink::LinkedTimeline timeline;
    timeline.name = name;
    timeline.clips = std::move(clips);
    return FinalCutLink::encode(timeline).value();
}

// Width x height pixels whose red half is the row number from the bottom.
std::vector<std::byte> rowsFromBottom(int width, int height)
{
    std::vector<Imath::half> pixels;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(),
                          {Imath::half(float(row)), Imath::half(0.f), Imath::half(0.f), Imath::half(1.f)});
    // Two bytes per half. The bridge takes raw bytes, so the values are copied over as they lie in
    // memory.
    std::vector<std::byte> bytes(pixels.size() * 2);
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    return bytes;
}

} // namespace

// Takes one grade through its whole life: written, read back unchanged, removed by an empty text,
// and removed again when there is nothing left.
TEST(MirandelBridgeLink, GradesGoToTheLinkFolderAndEmptyTextRemovesThem)
{
    const std::string id = newInstance();
    const std::string grade = text(programGrade());
    MirandelBridge::sendGrade(grade, id);
    EXPECT_EQ(testing_support::readFile(gradeFile(id)), grade);
    EXPECT_EQ(MirandelBridge::gradeFromApp(id), grade);
    MirandelBridge::sendGrade("", id);
    EXPECT_FALSE(std::filesystem::exists(gradeFile(id)));
    MirandelBridge::sendGrade("", id); // nothing to remove: quietly nothing
    EXPECT_FALSE(MirandelBridge::gradeFromApp(id));
}

// Neither id parses as a Uuid. The second one would climb out of the link folder if it were used
// as a path, so ids have to be checked before a path is made from them.
TEST(MirandelBridgeLink, InvalidIdsTouchNothing)
{
    LogCapture log;
    MirandelBridge::sendGrade(text(programGrade()), "abc");
    EXPECT_EQ(log.count("Quorin Pro: could not hand the grade to the app ("), 1u);
    EXPECT_FALSE(MirandelBridge::gradeFromApp("abc"));
    EXPECT_FALSE(MirandelBridge::timelineFromApp("../x"));
    EXPECT_FALSE(MirandelBridge::linkModified("abc"));
    EXPECT_FALSE(std::filesystem::exists(FinalCutLink::base() / "abc"));
}

// Reads the same bad grade twice: both reads give nothing, but the refusal is logged once, so
// repeated reads do not fill the log.
TEST(MirandelBridgeLink, AGradeFailingTheChecksIsRefusedAndLoggedOnce)
{
    LogCapture log;
    const std::string id = newInstance();
    Grade bad;
    bad.contrast = 40;
    MirandelBridge::sendGrade(text(bad), id);
    EXPECT_FALSE(MirandelBridge::gradeFromApp(id));
    EXPECT_FALSE(MirandelBridge::gradeFromApp(id));
    EXPECT_EQ(log.count("Quorin Pro: refused the grade of " + id), 1u);

    // The byte C3 opens a two-byte UTF-8 sequence and the file ends before the second byte.
    std::ofstream(gradeFile(id), std::ios::binary) << "caf\xC3";
    EXPECT_FALSE(MirandelBridge::gradeFromApp(id)); // not UTF-8

    // This is valid JSON, but clips is a number where a list is needed, so it fails in decoding
    // and not in parsing.
    MirandelBridge::sendTimeline("{\"clips\": 3}", id);
    EXPECT_FALSE(MirandelBridge::timelineFromApp(id));
    EXPECT_EQ(log.count("Quorin Pro: refused the timeline of " + id), 1u);
}

TEST(MirandelBridgeLink, ModifiedIsTheLaterDateOfTheTwoFiles)
{
    const std::string id = newInstance();
    // With neither file there is no date at all; with one file, as in the next step, its date
    // counts alone.
    EXPECT_FALSE(MirandelBridge::linkModified(id));
    MirandelBridge::sendTimeline(timelineText({}), id);
    const auto timelineDate = std::filesystem::last_write_time(timelineFile(id));
    EXPECT_EQ(MirandelBridge::linkModified(id), timelineDate);
    MirandelBridge::sendGrade(text(programGrade()), id);
    // The date is set by hand because two writes in quick succession can end up with the same one,
    // and the test could not tell which file was used.
    const auto later = timelineDate + std::chrono::seconds(5);
    std::filesystem::last_write_time(gradeFile(id), later);
    EXPECT_EQ(MirandelBridge::linkModified(id), later);
}

TEST(MirandelBridgeLink, TheApplicationCheckIsAskedAtMostOnceASecond)
{
    FinalCutLink::markAppRunning(true);
    EXPECT_TRUE(MirandelBridge::appIsRunning());
    FinalCutLink::markAppRunning(false);
    EXPECT_TRUE(MirandelBridge::appIsRunning()); // the remembered answer
    // Together with the next line this waits 1.1 seconds, just past the second for which an answer
    // is remembered.
    sleep(1);
    usleep(100000);
    EXPECT_FALSE(MirandelBridge::appIsRunning());
}

// The clips cover 10 to 15 and 15 to 20 seconds. Time 12 falls in the graded one and 16 in the
// ungraded one; 50 with an offset of zero is in neither, so there is no grade.
TEST(MirandelBridgeLink, TheGradeOfTheClipUnderATimelineTime)
{
    const Grade graded = programGrade(0.25);
    const std::string timeline = timelineText({clipAt(10, 5, graded), clipAt(15, 5, Grade())});
    EXPECT_EQ(MirandelBridge::timelineGrade(timeline, 12, 0), text(graded));
    // A clip without flows is ungraded.
    EXPECT_FALSE(MirandelBridge::timelineGrade(timeline, 16, 0));
    // Outside every clip at 112 s, inside the first at 112 - 100.
    EXPECT_EQ(MirandelBridge::timelineGrade(timeline, 112, 100), text(graded));
    EXPECT_FALSE(MirandelBridge::timelineGrade(timeline, 50, 0));
}

TEST(MirandelBridgeLink, TheTimelineCacheIsEmptiedWhenItHoldsMoreThanEight)
{
    // The cache is shared by the process, so earlier tests may have left entries in it.
    const size_t before = MirandelBridge::timelineCacheSize();
    EXPECT_FALSE(MirandelBridge::timelineGrade("not json", 0, 0));
    EXPECT_EQ(MirandelBridge::timelineCacheSize(), before); // failures are not cached
    // The timeline itself decodes, but the grade of the clip under the time fails the checks, so
    // no grade comes back.
    Grade refused = programGrade();
    refused.saturation = 99;
    EXPECT_FALSE(MirandelBridge::timelineGrade(timelineText({clipAt(0, 5, refused)}), 1, 0));

    size_t largest = 0;
    // Each pass uses a new name and so a new text, which the cache cannot answer from an older
    // entry. The size climbs to nine and then drops, so twelve passes reach the peak whatever the
    // starting size was.
    for (int i = 0; i < 12; ++i) {
        MirandelBridge::timelineGrade(timelineText({clipAt(0, 5, programGrade())}, "T" + std::to_string(i)), 1, 0);
        largest = std::max(largest, MirandelBridge::timelineCacheSize());
    }
    // The cache is emptied by a call that finds it above the limit, not by the one that takes it
    // there. The peak is therefore one more than the limit.
    EXPECT_EQ(largest, MirandelBridge::kTimelineCacheLimit + 1);
    EXPECT_LE(MirandelBridge::timelineCacheSize(), MirandelBridge::kTimelineCacheLimit + 1);
}

TEST(MirandelBridgeLink, FramesArriveFlippedWithTheirTime)
{
    testing_support::qtApplication();
    const std::string untimed = newInstance(), timed = newInstance();
    // NaN stands for a frame without a time and is read back as an empty optional, not as a
    // number.
    MirandelBridge::sendFrame(rowsFromBottom(2, 2), 2, 2, untimed, std::nan(""));
    MirandelBridge::sendFrame(rowsFromBottom(3, 2), 3, 2, timed, 12.5);
    // Frames are written in the background, so the files can be read once this returns.
    MirandelBridge::waitForFrames();

    const auto first = FinalCutLink::readTimedFrame(untimed);
    EXPECT_FALSE(first.time);
    ASSERT_EQ(first.image.width, 2u);
    // The file's rows run from the top: the bottom row (B = 1) comes second.
    EXPECT_EQ(float(first.image.pixels[0]), 1.0f);
    // Index 8 is the start of the second row: two pixels of four values lie before it.
    EXPECT_EQ(float(first.image.pixels[8]), 0.0f);
    const auto second = FinalCutLink::readTimedFrame(timed);
    EXPECT_EQ(second.time, 12.5);
    EXPECT_EQ(second.image.width, 3u);

    // A frame of the wrong size is not written.
    const std::string wrong = newInstance();
    // Four pixels of 8 bytes are 32 bytes, while 3 x 3 would need 72, so the size does not match
    // the data.
    MirandelBridge::sendFrame(rowsFromBottom(2, 2), 3, 3, wrong, 1.0);
    MirandelBridge::waitForFrames();
    EXPECT_FALSE(std::filesystem::exists(FinalCutLink::frameURL(*Uuid::parse(wrong))));
}

TEST(MirandelBridgeLink, OneFramePerInstanceIsInFlight)
{
    // A large frame keeps the first write busy while the second arrives.
    const std::string id = newInstance();
    // About 7.4 million bytes (1280 x 720 x 8).
    const auto frame = rowsFromBottom(1280, 720);
    MirandelBridge::sendFrame(frame, 1280, 720, id, 1.0);
    // Dropped, not queued: after the wait the file still has the time of the first frame.
    MirandelBridge::sendFrame(frame, 1280, 720, id, 2.0);
    MirandelBridge::waitForFrames();
    EXPECT_EQ(FinalCutLink::readTimedFrame(id).time, 1.0);
    // Once written, the instance can send again.
    MirandelBridge::sendFrame(frame, 1280, 720, id, 3.0);
    MirandelBridge::waitForFrames();
    EXPECT_EQ(FinalCutLink::readTimedFrame(id).time, 3.0);
}

// The folder for the id is a symbolic link to a directory outside the link folder. Writing a
// frame, removing a grade and reading one must all stop at the link.
TEST(MirandelBridgeLink, AnInstanceFolderThatIsALinkIsLeftAlone)
{
    testing_support::qtApplication();
    testing_support::TempDir elsewhere;
    const std::string grade = text(programGrade());
    // This is a valid grade, so when the read at the end gives nothing, the link is the reason and
    // not the content.
    std::ofstream(elsewhere / "grade.json") << grade;
    const std::string id = newInstance();
    std::error_code error;
    // The base folder has to exist before the symbolic link can be made inside it.
    ASSERT_TRUE(FinalCutLink::createBase(error)) << error.message();
    std::filesystem::create_directory_symlink(elsewhere.path(), FinalCutLink::directory(*Uuid::parse(id)));

    MirandelBridge::sendFrame(rowsFromBottom(2, 2), 2, 2, id, 1.0);
    MirandelBridge::waitForFrames();
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "frame.mrf"));
    MirandelBridge::sendGrade("", id);
    EXPECT_EQ(testing_support::readFile(elsewhere / "grade.json"), grade) << "not removed through the link";
    EXPECT_FALSE(MirandelBridge::gradeFromApp(id));
}
