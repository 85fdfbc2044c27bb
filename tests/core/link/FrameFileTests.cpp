/*
 * Exercises the frame file through its writer and reader, and through files planted by hand where
 * the writer would refuse. A file is a 4-byte magic, width and height as 32-bit little-endian
 * numbers, an 8-byte time in the MRF2 form only, then four half floats per pixel. Failures are
 * compared by error code, with separate codes for a bad argument or id, a missing file and a
 * corrupt one. The last test runs a writer thread against a reader to show that a frame is
 * replaced as a whole.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "core/link/FrameFile.hpp"
#include "core/link/LinkErrors.hpp"
#include "core/link/LinkFolder.hpp"
#include "tests/core/link/LinkTestHome.hpp"
#include "tests/support/HostileFiles.hpp"

using namespace FinalCutLink;
using testing_support::readFile;

namespace {

// Copies the raw bits, two bytes per half, so negative values and values above 1 reach the writer
// unchanged.
std::vector<std::uint8_t> bytesOf(const std::vector<Imath::half>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Emits the lowest byte first by shifting, so the result does not depend on the byte order of the
// machine.
void appendLE(std::string& bytes, std::uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(char(value >> (8 * i)));
}

// A frame file header made by hand, followed by `pixelBytes` zero bytes.
std::string header(const char* magic, std::uint32_t width, std::uint32_t height, size_t pixelBytes)
{
    std::string bytes(magic, 4);
    appendLE(bytes, width, 4);
    appendLE(bytes, height, 4);
    return bytes + std::string(pixelBytes, '\0');
}

// Goes round writeFrame, so any bytes can stand at the frame's name. The stream is a temporary
// that closes at the end of the statement, which puts the bytes in the file before a reader opens
// it.
void plantFrame(const std::string& bytes)
{
    const auto file = frameURL(*instanceId(kUpperId));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The file-domain code a call fails with, or 0.
template<class F> int failureCode(F&& call)
{
    // Only DomainError is turned into a code; another exception type leaves this function and
    // fails the test. The domain check is not fatal, so the code is still returned for the caller
    // to compare.
    try {
        call();
    } catch (const DomainError& error) {
        EXPECT_EQ(error.domain(), file_error::kDomain);
        return error.code();
    }
    return 0;
}

// Red, green, blue, alpha of two pixels, with values below 0 and above 1.
const std::vector<Imath::half> kTwoPixels{Imath::half(-0.25f), Imath::half(0.5f), Imath::half(1.0f),
                                          Imath::half(1.0f),   Imath::half(4.5f), Imath::half(0.0f),
                                          Imath::half(0.125f), Imath::half(0.5f)};

} // namespace

using FrameFile = LinkTestHome;

TEST_F(FrameFile, RoundTripsWithAndWithoutTime)
{
    struct Case {
        std::optional<double> time;
        size_t fileBytes;
        const char* magic;
    };
    // Two pixels take 2 * 8 = 16 bytes. With the 12-byte header that makes 28, and the time adds 8
    // more for 36.
    for (const Case& c : {Case{std::nullopt, 28, "MRF1"}, Case{3.5, 36, "MRF2"}}) {
        // Written under the lower-case id and read under the upper-case one: both spellings must
        // lead to the same file.
        writeFrame(bytesOf(kTwoPixels), 2, 1, kLowerId, c.time);

        const std::string file = readFile(frameURL(*instanceId(kUpperId)));
        EXPECT_EQ(file.size(), c.fileBytes);
        EXPECT_EQ(file.substr(0, 4), c.magic);
        const TimedFrame frame = readTimedFrame(kUpperId);
        EXPECT_EQ(frame.time, c.time);
        EXPECT_EQ(frame.image.width, 2u);
        EXPECT_EQ(frame.image.height, 1u);
        EXPECT_EQ(frame.image.bytesPerRow(), 16u);
        ASSERT_EQ(frame.image.pixels.size(), kTwoPixels.size());
        // Comparing bits demands an exact copy, where comparing values would let 0 and -0 pass as
        // equal.
        for (size_t i = 0; i < kTwoPixels.size(); ++i)
            EXPECT_EQ(frame.image.pixels[i].bits(), kTwoPixels[i].bits()) << i;
        EXPECT_EQ(readFrame(kLowerId).pixels.size(), kTwoPixels.size());
    }
}

TEST_F(FrameFile, WriterRefusesBadArgumentsBeforeTouchingTheDisk)
{
    // One byte less than the 16 that a 2 x 1 frame needs.
    const std::vector<std::uint8_t> fifteen(15);
    EXPECT_EQ(failureCode([&] { writeFrame(fifteen, 2, 1, kUpperId, std::nullopt); }), kWriteInvalidFileName);
    // The product of -2 and -1 is 2, which fits the 16 bytes given, so the signs must be checked
    // and not just the size.
    EXPECT_EQ(failureCode([&] { writeFrame(bytesOf(kTwoPixels), -2, -1, kUpperId, std::nullopt); }),
              kWriteInvalidFileName);
    // A height of 0 agrees with the empty pixel data, but a width of 2^33 does not fit the 32-bit
    // header field.
    EXPECT_EQ(failureCode([&] { writeFrame({}, 1LL << 33, 0, kUpperId, std::nullopt); }), kWriteInvalidFileName);
    EXPECT_EQ(failureCode([&] { writeFrame(bytesOf(kTwoPixels), 2, 1, "../x", 1.0); }), kWriteInvalidFileName);
    // Holds only if none of the refused calls created a folder, so no successful write may be
    // added above it.
    EXPECT_FALSE(std::filesystem::exists(m_home / ".local"));
}

TEST_F(FrameFile, ReaderRefusesAnythingButAWholeFrame)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Most entries break one rule while the rest stays consistent. 65536 * 65536 is 2^32, which
    // wraps to 0 in 32 bits and would then agree with a file of header only. The zero-sided frames
    // and the overlong side have exactly the length their headers imply, so the length check alone
    // would accept them. The 11-byte entry passes its length explicitly because it contains zero
    // bytes.
    const Case cases[] = {
        {"empty", ""},
        {"shorter than a header", std::string("MRF1\2\0\0\0\1\0\0", 11)},
        {"MRF2 of 19 bytes", header("MRF2", 2, 1, 7)},
        {"MRF1 one byte short", header("MRF1", 2, 1, 15)},
        {"MRF1 one byte long", header("MRF1", 2, 1, 17)},
        {"MRF2 without its time", header("MRF2", 2, 1, 16)},
        {"other magic", header("MRF3", 2, 1, 16)},
        {"lower-case magic", header("mrf1", 2, 1, 16)},
        {"width 0 and no pixels", header("MRF1", 0, 1, 0)},
        {"height 0 and no pixels", header("MRF2", 1, 0, 8)},
        {"absurd dimensions", header("MRF1", 4294967295u, 4294967295u, 16)},
        {"product wraps to a small size", header("MRF1", 65536, 65536, 0)},
        {"one side too long", header("MRF1", kMaxFrameSide + 1, 1, (kMaxFrameSide + 1) * 8)},
    };
    for (const Case& c : cases) {
        plantFrame(c.bytes);
        EXPECT_EQ(failureCode([] { readTimedFrame(kUpperId); }), file_error::readCorruptFile) << c.what;
    }
    // The largest accepted side still reads.
    plantFrame(header("MRF1", kMaxFrameSide, 1, kMaxFrameSide * 8));
    EXPECT_EQ(readFrame(kUpperId).width, kMaxFrameSide);
}

TEST_F(FrameFile, ReaderFailuresOtherThanTheContent)
{
    // An id that is not a UUID never reaches the disk, even where such a file exists.
    std::filesystem::create_directories(base() / "x");
    std::ofstream(base() / "x" / "frame.mrf") << header("MRF1", 1, 1, 8);
    EXPECT_EQ(failureCode([] { readTimedFrame("../Final Cut/x"); }), kReadInvalidFileName);
    EXPECT_EQ(failureCode([] { readFrame("x"); }), kReadInvalidFileName);

    // Must come before the loop below, which plants something at this very name.
    EXPECT_EQ(failureCode([] { readFrame(kUpperId); }), file_error::readNoSuchFile);

    // A FIFO at the name neither blocks nor reads as a frame; nor does a link to /dev/zero.
    for (const testing_support::HostileFile kind : testing_support::hostileFiles()) {
        testing_support::plantHostileFile(frameURL(*instanceId(kUpperId)), kind);
        EXPECT_EQ(failureCode([] { readFrame(kUpperId); }), file_error::readCorruptFile)
            << testing_support::nameOf(kind);
    }
}

TEST_F(FrameFile, ASparseFileDeclaringAHugeFrameIsRefusedFromItsHeader)
{
    // 4 KiB on disk that say 16384 x 16384: the reader allocated and read 2 GiB for it.
    for (const std::uint32_t side : {16384u, kMaxFrameSide + 1}) {
        SCOPED_TRACE(side);
        plantFrame(header("MRF1", side, side, 0));
        // Extending the file leaves a hole, so it takes little disk space yet has exactly the
        // length its header declares. A length check therefore cannot refuse it; the limit on the
        // dimensions has to. The cast keeps the product in 64 bits.
        std::filesystem::resize_file(frameURL(*instanceId(kUpperId)),
                                     kFrameHeaderBytes + std::uint64_t(side) * side * kFrameBytesPerPixel);
        EXPECT_EQ(failureCode([] { readTimedFrame(kUpperId); }), file_error::readCorruptFile);
    }
}

TEST_F(FrameFile, AReaderSeesOnlyWholeFramesWhileTheyAreReplaced)
{
    // Two frames of different sizes, each filled with its own value.
    const auto filled = [](std::uint32_t side, float value) {
        return bytesOf(std::vector<Imath::half>(size_t(side) * side * 4, Imath::half(value)));
    };
    const auto small = filled(16, 0.25f);
    const auto large = filled(96, 0.75f);
    // A frame has to exist before the threads start, or the first read could fail for want of a
    // file.
    writeFrame(small, 16, 16, kUpperId, 1.0);

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            if (i % 2)
                writeFrame(small, 16, 16, kUpperId, 1.0);
            else
                writeFrame(large, 96, 96, kUpperId, std::nullopt);
        }
        done = true;
    });
    int reads = 0;
    std::string broken;
    // Goes on until the writer has finished and at least 50 reads were made, or until the first
    // bad frame. Failures are gathered in a string instead of asserted here, because a fatal
    // assertion would return before the join, and destroying a joinable thread ends the program.
    while ((!done || reads < 50) && broken.empty()) {
        try {
            const TimedFrame frame = readTimedFrame(kUpperId);
            // The width decides which frame this should be, and everything else must agree with
            // it. Both fill values are exact in half precision, so comparing with == is sound.
            const bool isSmall = frame.image.width == 16;
            const float expected = isSmall ? 0.25f : 0.75f;
            const bool whole = frame.image.height == frame.image.width &&
                frame.time == (isSmall ? std::optional<double>(1.0) : std::nullopt) &&
                std::all_of(frame.image.pixels.begin(), frame.image.pixels.end(),
                            [&](Imath::half value) { return float(value) == expected; });
            if (!whole)
                broken = "a mixed frame after " + std::to_string(reads) + " reads";
        } catch (const DomainError& error) {
            broken = error.what();
        }
        ++reads;
    }
    writer.join();
    EXPECT_EQ(broken, "");
}
