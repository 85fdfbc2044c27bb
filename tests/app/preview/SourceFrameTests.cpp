/*
 * Checks how a clip record becomes a picture with a time and a range. One source is picked in a
 * fixed order: demo chart, frame of a linked effect, then the file at the path, read as a still or
 * as a video. Stills have no time and return zeros; for video the wanted time is clamped into the
 * clip's range and the file's length before a frame is decoded. Failures arrive as exceptions,
 * whereas a request for the pixel size alone answers with an empty optional. The test videos carry
 * their frame number in the picture, so the tests can tell exactly which frame was read.
 */
#include <QImage>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/preview/Preview.hpp"
#include "app/preview/SourceFrame.hpp"
#include "core/link/FrameFile.hpp"
#include "core/model/DomainError.hpp"
#include "platform/media/MediaError.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestMedia.hpp"

namespace {

using namespace testing_support;
using preview::readSourceFrame;
using preview::SourceFrame;

ClipRecord clipAt(const std::filesystem::path& path, double seconds = 0.0)
{
    ClipRecord clip;
    clip.name = "Take 3";
    clip.path = path.string();
    clip.seconds = seconds;
    return clip;
}

// Without a length there is nothing to scrub through, so range and time are all zero, even if the
// clip asks for a later moment.
void expectStill(const SourceFrame& frame)
{
    EXPECT_EQ(frame.minimum, 0.0);
    EXPECT_EQ(frame.maximum, 0.0);
    EXPECT_EQ(frame.time, 0.0);
    EXPECT_EQ(frame.length, 0.0);
}

// The test clip encodes its frame number in red. Reading inside the patch, at (4, 4), keeps away
// from the picture's edge.
int h264FrameOf(const SourceFrame& frame) { return h264FrameNumber(float(frame.image.pixelColor(4, 4).redF())); }

TEST(SourceFrame, TakesTheFirstSourceInOrder)
{
    const std::filesystem::path video = testClip(TestClip::h264);

    ClipRecord demo = clipAt(video, 1.0);
    demo.demo = 2;
    // All three sources are set on this record at once, so getting the chart shows that the demo
    // comes first.
    demo.finalCutInstance = "AAAA";
    const SourceFrame chart = readSourceFrame(demo, 1280, 0.0);
    EXPECT_EQ(chart.image.size(), QSize(preview::Preview::demoWidth, preview::Preview::demoHeight));
    expectStill(chart);

    ClipRecord linked = clipAt(video, 1.0);
    linked.finalCutInstance = "5E3A4C1D-0000-4000-8000-000000000001";
    // Eight bytes for each of the 2 * 3 pixels. The contents do not matter, since only the size
    // tells this frame from the 160 by 90 video.
    std::array<std::uint8_t, 2 * 3 * 8> pixels{};
    // The frame is stored under the effect's instance id, and readSourceFrame() finds it by the
    // same id on the record.
    FinalCutLink::writeFrame(pixels, 2, 3, *linked.finalCutInstance, std::nullopt);
    const SourceFrame fromLink = readSourceFrame(linked, 1280, 0.0);
    EXPECT_EQ(fromLink.image.size(), QSize(2, 3));
    expectStill(fromLink);

    TempDir folder;
    const std::filesystem::path still = folder / "still.png";
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(still.string())));
    // The clip asks for second 3, which a still ignores.
    const SourceFrame fromStill = readSourceFrame(clipAt(still, 3.0), 1280, 0.0);
    EXPECT_EQ(fromStill.image.size(), QSize(40, 30));
    expectStill(fromStill);

    const SourceFrame fromVideo = readSourceFrame(clipAt(video, 1.0), 1280, 0.0);
    EXPECT_EQ(fromVideo.image.size(), QSize(160, 90));
    // Frame 25 at one second matches the clip's 25 frames a second; its two seconds hold frames 0
    // to 49.
    EXPECT_EQ(h264FrameOf(fromVideo), 25);
    EXPECT_DOUBLE_EQ(fromVideo.time, 1.0);
    EXPECT_DOUBLE_EQ(fromVideo.minimum, 0.0);
    EXPECT_DOUBLE_EQ(fromVideo.length, 2.0);
    // The range stops just short of the length, because no frame begins at 2.0 itself.
    EXPECT_DOUBLE_EQ(fromVideo.maximum, 2.0 - preview::kRangeEpsilon);
}

TEST(SourceFrame, LinkedEffectWithoutAFrameAsksForThePlayhead)
{
    ClipRecord linked = clipAt(testClip(TestClip::h264));
    // No frame was written under this id. The record also has a readable video, which must not be
    // used in place of the missing frame.
    linked.finalCutInstance = "5E3A4C1D-0000-4000-8000-0000000000FF";
    try {
        readSourceFrame(linked, 1280, 0.0);
        FAIL() << "a frame without a frame file";
    } catch (const DomainError& error) {
        EXPECT_EQ(error.domain(), "Quorin Pro");
        EXPECT_EQ(error.code(), 3);
        // The text puts the clip's name before the reason, so the user knows which clip is
        // waiting.
        EXPECT_EQ(preview::loadFailureText(linked, error.what()),
                  "Could not load Take 3: waiting for the frame from Final Cut. Move the playhead over the clip.");
    }
}

TEST(SourceFrame, ClampsTheTimeAndTheRangeIntoTheFile)
{
    struct Case {
        // Either can be absent; the last case leaves out both and gets the whole file as its
        // range.
        std::optional<double> sourceIn, sourceDuration;
        double seconds;
        double minimum, maximum, time;
        int frame;
    };
    const double e = preview::kRangeEpsilon;
    // At 25 frames a second 0.4 s is frame 10 and 0.52 s is frame 13. Just below 1.4 s is still
    // frame 34, and just below 2.0 s frame 49.
    const Case cases[] = {
        {0.4, 1.0, 0.0, 0.4, 1.4 - e, 0.4, 10},         // before the range
        {0.4, 1.0, 1.9, 0.4, 1.4 - e, 1.4 - e, 34},     // after it
        {5.0, 1.0, 5.0, 2.0 - e, 2.0 - e, 2.0 - e, 49}, // starts beyond the file's end: one time
        {std::nullopt, std::nullopt, 0.52, 0.0, 2.0 - e, 0.52, 13},
    };
    for (const Case& c : cases) {
        ClipRecord clip = clipAt(testClip(TestClip::h264), c.seconds);
        clip.sourceIn = c.sourceIn;
        clip.sourceDuration = c.sourceDuration;
        const SourceFrame frame = readSourceFrame(clip, 1280, 0.0);
        // A range that starts beyond the file's end shrinks to one time, with minimum and maximum
        // equal, so clamping still has a valid interval and gives the last frame.
        EXPECT_NEAR(frame.minimum, c.minimum, 1e-9) << c.seconds;
        EXPECT_NEAR(frame.maximum, c.maximum, 1e-9) << c.seconds;
        EXPECT_NEAR(frame.time, c.time, 1e-9) << c.seconds;
        EXPECT_EQ(h264FrameOf(frame), c.frame) << c.seconds;
    }
}

TEST(SourceFrame, FramesAreUprightAndNoLargerThanAsked)
{
    const SourceFrame rotated = readSourceFrame(clipAt(testClip(TestClip::rotated)), 1280, 0.0);
    // The rotation stored in the file is applied before the size is reported, so the picture is
    // taller than wide.
    EXPECT_EQ(rotated.image.size(), QSize(16, 32));
    const SourceFrame prores = readSourceFrame(clipAt(testClip(TestClip::prores), 0.3), 1280, 0.0);
    // The longer side meets the limit of 1280 and the shape stays 16 to 9.
    EXPECT_EQ(prores.image.size(), QSize(1280, 720));
    EXPECT_EQ(proresFrameNumber(float(prores.image.pixelColor(8, 8).redF())), 7);
    const SourceFrame hevc = readSourceFrame(clipAt(testClip(TestClip::hevc10), 0.2), 1280, 0.0);
    // A video smaller than the limit is not enlarged.
    EXPECT_EQ(hevc.image.size(), QSize(128, 72));
}

TEST(SourceFrame, UnreadableFilesFailWithADescription)
{
    TempDir folder;
    const std::filesystem::path truncated = folder / "truncated.mp4";
    writeTruncatedCopy(testClip(TestClip::h264), truncated, 400);
    const std::filesystem::path missing = folder / "gone.mov";
    for (const auto& path : {truncated, missing})
        EXPECT_THROW(readSourceFrame(clipAt(path), 1280, 0.0), platform::media::MediaError) << path;
    ClipRecord withoutPath;
    withoutPath.name = "Offline";
    // A record without a path fails before any file is opened, hence the other error type.
    EXPECT_THROW(readSourceFrame(withoutPath, 1280, 0.0), DomainError);
    // This file can be read but has no picture track, so it must fail too and not return an empty
    // image.
    EXPECT_ANY_THROW(readSourceFrame(clipAt(testClip(TestClip::audioOnly)), 1280, 0.0));
}

TEST(SourceFrame, PreviewSizeFollowsTheViewport)
{
    // Points times screen scale times zoom: 900 * 2 * 1 = 1800. With zoom 3 it would be 5400,
    // which is cut to 3840, and a small viewport is raised to 1280.
    EXPECT_EQ(preview::previewMaxSize(900, 2, 1), 1800);
    EXPECT_EQ(preview::previewMaxSize(900, 2, 3), 3840);
    EXPECT_EQ(preview::previewMaxSize(400, 1, 1), 1280);
    // A zoom below one counts as one, since half of this would end at 1280. 1000.25 * 2 = 2000.5
    // then becomes 2001.
    EXPECT_EQ(preview::previewMaxSize(1000.25, 2, 0.5), 2001);
}

TEST(SourceFrame, LinkedTimelineFrameStandsForTheClipWithinTolerance)
{
    ClipRecord clip;
    clip.timelineStart = 10.0;
    clip.sourceIn = 5.0;
    clip.sourceDuration = 4.0;
    clip.seconds = 6.0;
    // The clip stands at second 6, one second after its source start, which is 10 + 1 = 11 on the
    // timeline. A frame 0.04 away still matches, in either direction, and one 0.06 away does not.
    EXPECT_TRUE(preview::linkedFrameShows(clip, 11.04));
    EXPECT_TRUE(preview::linkedFrameShows(clip, 10.96));
    EXPECT_FALSE(preview::linkedFrameShows(clip, 11.06));
    clip.timelineStart.reset();
    // Without a start on the timeline the two times cannot be compared, so no frame matches.
    EXPECT_FALSE(preview::linkedFrameShows(clip, 11.0));
}

TEST(SourceFrame, BgraBytesBecomeAnOpaquePicture)
{
    // Two pixels of a row of 12 bytes: blue, green, red, ignored.
    const std::array<unsigned char, 24> bytes{10, 20, 30, 0, 40, 50, 60, 7, 0, 0, 0, 0,
                                              1,  2,  3,  9, 4,  5,  6,  0, 0, 0, 0, 0};
    // Each row has 2 * 4 = 8 bytes of pixels and 4 of padding. The second row is right only if the
    // reader steps by 12.
    const QImage image = preview::imageOfBgra(bytes.data(), 2, 2, 12);
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgba(30, 20, 10, 255));
    // The fourth byte is 7 here, yet the pixel is opaque: that byte is not read as alpha.
    EXPECT_EQ(image.pixel(1, 0), qRgba(60, 50, 40, 255));
    EXPECT_EQ(image.pixel(0, 1), qRgba(3, 2, 1, 255));
    EXPECT_TRUE(preview::imageOfBgra(nullptr, 2, 2, 12).isNull());
    // Four pixels need 16 bytes and a row has only 12, so the size is refused before anything is
    // read past the row.
    EXPECT_TRUE(preview::imageOfBgra(bytes.data(), 4, 2, 12).isNull());
}

TEST(SourceFrame, PixelSizesAreUprightAndOnlyForFiles)
{
    TempDir folder;
    const std::filesystem::path still = folder / "still.png";
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(QString::fromStdString(still.string())));
    ClipRecord demo = clipAt(testClip(TestClip::h264));
    // Demo number 0 is a valid chart, so the check has to ask whether a number is set and not
    // whether it is nonzero.
    demo.demo = 0;
    ClipRecord noPath;
    const struct {
        ClipRecord clip;
        std::optional<QSize> size;
    } cases[] = {
        {clipAt(testClip(TestClip::h264)), QSize(160, 90)},
        {clipAt(testClip(TestClip::rotated)), QSize(16, 32)},
        {clipAt(still), QSize(30, 20)},
        {clipAt(folder / "gone.mov"), std::nullopt},
        {demo, std::nullopt},
        {noPath, std::nullopt},
    };
    // A missing file, a demo and a record without a path all give an empty size; none of them
    // throws.
    for (const auto& c : cases)
        EXPECT_EQ(preview::pixelSize(c.clip), c.size) << c.clip.path.value_or("no path");
}

// Whether `work` ends within a few seconds on a thread of its own. A reader stuck opening the FIFO is
// let go by a writer opening it, so the test ends either way.
bool endsPromptly(const std::filesystem::path& fifo, const std::function<void()>& work)
{
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread thread([&] {
        // The work has to catch its own exceptions: one that leaves a thread's function ends the
        // whole process.
        work();
        done.set_value();
    });
    // The verdict is taken here, before the rescue below, so a reader that had to be let go still
    // counts as stuck.
    const bool prompt = ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    while (ended.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // With O_NONBLOCK this open fails at once while nobody is reading, so the test cannot get
        // stuck itself. Once a reader waits, the open succeeds and releases it, and the close
        // gives it the end of the data.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    // The loop ends only when the work is done, so the join is short. It also keeps the locals
    // captured by reference alive for as long as the thread uses them.
    thread.join();
    return prompt;
}

TEST(SourceFrame, AFifoIsRefusedWithoutWaitingForAWriter)
{
    TempDir folder;
    // One name leads to the still reader and the other to the video reader; both must refuse the
    // pipe.
    for (const char* name : {"pipe.png", "pipe.mov"}) {
        const std::filesystem::path fifo = folder / name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        bool refused = false;
        // Starts with a value, so an empty size at the end shows that pixelSize() ran and gave
        // that answer.
        std::optional<QSize> size = QSize();
        EXPECT_TRUE(endsPromptly(fifo, [&] {
            try {
                readSourceFrame(clipAt(fifo), 1280, 0.0);
            } catch (const platform::media::MediaError&) {
                refused = true;
            }
            // Runs on the same thread after the refused read, so a pipe that blocks only the size
            // query would be noticed as well.
            size = preview::pixelSize(clipAt(fifo));
        })) << name;
        EXPECT_TRUE(refused) << name;
        EXPECT_FALSE(size) << name;
    }
}

} // namespace
