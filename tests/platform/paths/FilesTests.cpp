/*
 * Runs the file functions on real files and then looks at the disk itself, with stat, readFile or
 * a count of the folder's entries. A refusal is expected as false or -1 with the reason in the
 * error_code, so the tests check both. Reading goes through openRegular and readWhole, which takes
 * a path or an open descriptor together with a byte limit. Writing and clean-up meet in the last
 * test, which fixes the names, age and lock state by which a leftover temporary file is told from
 * one still in use.
 */
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/Files.hpp"
#include "tests/support/HostileFiles.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using testing_support::readFile;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Counts the direct entries, dot files included, without going into subfolders. The {} is a
// default directory_iterator, which stands for the end.
size_t entries(const fs::path& folder) { return size_t(std::distance(fs::directory_iterator(folder), {})); }

TEST(Files, WriteAtomicallyReplacesTheWholeFileWithTheGivenMode)
{
    const TempDir dir;
    const fs::path file = dir / "settings.json";
    std::error_code error;
    // The first content is much longer than the second, so a write into the old file without
    // truncating it would leave 99995 letters behind "short".
    ASSERT_TRUE(platform::files::writeAtomically(file, std::string(100000, 'a'), error, 0600)) << error.message();
    ASSERT_TRUE(platform::files::writeAtomically(file, "short", error, 0600)) << error.message();
    EXPECT_EQ(readFile(file), "short");
    struct stat info { };
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(dir.path()), 1u) << "no temporary file is left";
}

TEST(Files, TheNewFilesModeIsTheGivenOneLessTheUmask)
{
    const TempDir dir;
    struct Case {
        mode_t umask;
        unsigned mode;
        unsigned expected;
    };
    // The expected mode is mode & ~umask: 0644 under 0077 gives 0600, and 0666 under 0022 gives
    // 0644. The last case shows that a umask of 0 adds no bits to the given mode.
    for (const Case c : {Case{0022, 0644, 0644}, Case{0077, 0644, 0600}, Case{0022, 0666, 0644}, Case{0, 0600, 0600}}) {
        SCOPED_TRACE(c.umask);
        // The umask belongs to the whole process. It is put back before the first ASSERT, which
        // would otherwise leave the test with the changed mask in force for later tests.
        const mode_t old = ::umask(c.umask);
        std::error_code error;
        // The same file is written in each round, so from the second on there is an old mode to
        // get wrong: round two must turn 0644 into 0600.
        const bool written = platform::files::writeAtomically(dir / "f", "x", error, c.mode);
        ::umask(old);
        ASSERT_TRUE(written) << error.message();
        struct stat info { };
        ASSERT_EQ(::stat((dir / "f").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.expected);
    }
}

TEST(Files, FailedWriteLeavesNothingBehind)
{
    const TempDir dir;
    std::error_code error;
    // The parent folder is missing and is not created for the caller.
    EXPECT_FALSE(platform::files::writeAtomically(dir / "missing" / "file", "x", error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);

    // A folder in the destination's place cannot be replaced by a file.
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(platform::files::writeAtomically(dir / "folder", "x", error));
    EXPECT_TRUE(error);
    // The one entry is the folder itself; a temporary file left by the failed replacement would
    // make it two.
    EXPECT_EQ(entries(dir.path()), 1u);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST(Files, ReadWholeReadsBytesAndReportsAMissingFile)
{
    const TempDir dir;
    // The length is given because the text holds a zero byte: without it the string would end
    // after "a". The newline and 0xff show that nothing is translated or checked as text.
    const std::string bytes("a\0b\n\xff", 5);
    {
        std::ofstream(dir / "f", std::ios::binary) << bytes;
    }
    std::string read;
    std::error_code error;
    ASSERT_TRUE(platform::files::readWhole(dir / "f", read, error, 1000));
    EXPECT_EQ(read, bytes);
    EXPECT_FALSE(platform::files::readWhole(dir / "none", read, error, 1000));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    // A folder is reported with the system's own code, unlike the other non-regular files below,
    // which give FileError::notRegularFile.
    EXPECT_FALSE(platform::files::readWhole(dir.path(), read, error, 1000));
    EXPECT_EQ(error, std::errc::is_a_directory);
}

TEST(Files, ReadWholeRefusesAFileOverItsLimit)
{
    const TempDir dir;
    {
        std::ofstream(dir / "f") << std::string(100, 'x');
    }
    std::string read;
    std::error_code error;
    // The limit is inclusive: 100 bytes pass at 100 and are refused at 99.
    EXPECT_TRUE(platform::files::readWhole(dir / "f", read, error, 100));
    EXPECT_EQ(read.size(), 100u);
    EXPECT_FALSE(platform::files::readWhole(dir / "f", read, error, 99));
    EXPECT_EQ(error, std::errc::file_too_large);
    // The string still held 100 bytes from the read before, so a refused read must clear it; a
    // caller does not see old or partial data.
    EXPECT_TRUE(read.empty());
}

TEST(Files, ReadWholeRefusesWhatIsNoRegularFileWithoutWaitingOrReading)
{
    const TempDir dir;
    for (const testing_support::HostileFile kind : testing_support::hostileFiles()) {
        SCOPED_TRACE(testing_support::nameOf(kind));
        testing_support::plantHostileFile(dir / "f", kind);
        // Filled beforehand, so that the check for an empty string proves the failed call cleared
        // it.
        std::string read = "old";
        std::error_code error;
        // A FIFO with no writer would block a plain open for ever; /dev/zero would fill any bound.
        EXPECT_FALSE(platform::files::readWhole(dir / "f", read, error, size_t(1) << 30));
        EXPECT_EQ(error, platform::files::FileError::notRegularFile);
        EXPECT_EQ(error.message(), "not a regular file");
        EXPECT_TRUE(read.empty());
        // The refusal must come from the open itself too, for callers that read the descriptor on
        // their own.
        EXPECT_EQ(platform::files::openRegular(dir / "f", error), -1);
        EXPECT_EQ(error, platform::files::FileError::notRegularFile);
    }
}

TEST(Files, OpenRegularGivesABlockingDescriptorOfAFileBehindALink)
{
    const TempDir dir;
    {
        std::ofstream(dir / "target") << "bytes";
    }
    fs::create_symlink(dir / "target", dir / "link");
    std::error_code error;
    const int fd = platform::files::openRegular(dir / "link", error);
    ASSERT_GE(fd, 0) << error.message();
    // A non-blocking open is a usual way not to wait on a FIFO; the flag must not stay on the
    // descriptor handed out, or the caller's reads and writes would behave differently.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    std::string read;
    // This overload leaves the descriptor open, and the caller closes it. The limit of 5 is
    // exactly the size of "bytes".
    EXPECT_TRUE(platform::files::readWhole(fd, read, error, 5));
    EXPECT_EQ(read, "bytes");
    ::close(fd);
}

TEST(Files, ReadWholeBoundsWhatItReadsFromAFileThatSaysItIsEmpty)
{
    // Files in /proc report size 0 and still hold bytes.
    std::string read;
    std::error_code error;
    EXPECT_TRUE(platform::files::readWhole("/proc/self/status", read, error, 1 << 20)) << error.message();
    EXPECT_NE(read.find("Umask:"), std::string::npos);
    // A check of the reported size would let this through, since 0 is below 10. The limit has to
    // be applied to the bytes as they are read.
    EXPECT_FALSE(platform::files::readWhole("/proc/self/status", read, error, 10));
    EXPECT_EQ(error, std::errc::file_too_large);
}

TEST(Files, MoveWithoutReplacingNeverOverwrites)
{
    const TempDir dir;
    {
        std::ofstream(dir / "a") << "A";
    }
    {
        std::ofstream(dir / "b") << "B";
    }
    std::error_code error;
    // A plain rename would silently replace "b", so the refusal has to leave both files with their
    // contents.
    EXPECT_FALSE(platform::files::moveWithoutReplacing(dir / "a", dir / "b", error));
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(readFile(dir / "a"), "A");
    EXPECT_EQ(readFile(dir / "b"), "B");

    EXPECT_TRUE(platform::files::moveWithoutReplacing(dir / "a", dir / "c", error)) << error.message();
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(readFile(dir / "c"), "A");
}

TEST(Files, LeftoverTemporaryFilesOfKilledWritesAreRemovedAndNothingElse)
{
    const TempDir dir;
    // An old file gets a change time one hour back. One planted as not old keeps the present time,
    // as the file of a write still under way would.
    const auto plant = [&](const std::string& name, bool old) {
        std::ofstream(dir / name) << "half a document";
        if (old)
            fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    // A name qualifies with a leading dot and, after a last dot, exactly six letters or digits.
    // The kept ones each miss something: Zz99Yy is too recent, one lacks the leading dot, Ab-2Cd
    // has a hyphen, Ab12C has five characters, and .notes and .Edit.json have no such ending.
    const struct {
        const char* name;
        bool old;
        bool removed;
    } cases[] = {
        {".Edit.json.Ab12Cd", true, true},   {".frame.mrf.000000", true, true},  {".Edit.json.Zz99Yy", false, false},
        {"Edit.json.Ab12Cd", true, false},   {".Edit.json.Ab-2Cd", true, false}, {".Edit.json.Ab12C", true, false},
        {".notes", true, false},             {".Edit.json", true, false},
    };
    for (const auto& c : cases)
        plant(c.name, c.old);
    // A write under way holds its lock however old its last change.
    plant(".Busy.json.Lk3dQq", true);
    // An flock belongs to the open file description, so the clean-up's own open of this file
    // conflicts with it even within one process. The descriptor must stay open until the checks
    // are done, as closing it drops the lock.
    const int held = ::open((dir / ".Busy.json.Lk3dQq").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Links and folders of such names are not ours to remove, nor what a link points to.
    plant("target", true);
    fs::create_symlink(dir / "target", dir / ".Link.json.Ab12Cd");
    fs::create_directory(dir / ".Folder.json.Ab12Cd");

    // The two are .Edit.json.Ab12Cd and .frame.mrf.000000.
    EXPECT_EQ(platform::files::removeStaleTemporaries(dir.path()), 2);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    // symlink_status looks at the link itself. Following it would only tell whether "target" is
    // there.
    for (const char* kept : {".Busy.json.Lk3dQq", "target", ".Link.json.Ab12Cd", ".Folder.json.Ab12Cd"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / kept))) << kept;
    ::close(held);

    // In a folder shared with others, only the temporaries of our own file go.
    plant(".other.json.Ab12Cd", true);
    plant(".mine.json.Ab12Cd", true);
    // The file name is given without the leading dot. The busy file has lost its lock by now and
    // is old enough to go, so a count of 1 also shows that the filter passes over it.
    EXPECT_EQ(platform::files::removeStaleTemporaries(dir.path(), "mine.json"), 1);
    EXPECT_TRUE(fs::exists(dir / ".other.json.Ab12Cd"));
    EXPECT_FALSE(fs::exists(dir / ".mine.json.Ab12Cd"));
}

} // namespace
