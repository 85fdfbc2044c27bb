/*
 * Installs .cube files into a library folder on disk and looks them up again by name. The fixture
 * points the data folder at a temporary directory, so install and named both work inside it.
 * Install reads and parses the source, then stores its text under a name made from the file's stem
 * and a hash; named takes a path relative to the folder and returns a shared LUT, or null. Loaded
 * LUTs are kept beyond the folder's life, so a test that loads one needs a name no other test
 * loads.
 */
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/model/CubeLUT.hpp"
#include "platform/paths/Files.hpp"
#include "tests/support/HostileFiles.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

// Each row equals its own lattice position, so the table returns its input. The expected names
// depend on every byte here, the last line break included.
const std::string kIdentity = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
// SHA-256 of kIdentity begins C8 BC E4 29.
const std::string kIdentityName = "Film Look-C8BCE429.cube";
// The same table with a title; SHA-256 begins D7 C1 82 AD.
const std::string kTitled = "TITLE \"other\"\n" + kIdentity;
// A title leaves the table as it was but still changes the hash, so names follow the text of the
// file and not the values parsed from it.
const std::string kTitledSuffix = "-D7C182AD.cube";

void write(const std::filesystem::path& path, const std::string& text)
{
    // Lets a test plant a file in the library before any install has created that folder.
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // next call reads it. Binary mode keeps the bytes, and with them the hash, unchanged.
    std::ofstream(path, std::ios::binary) << text;
}

// Each test gets its own library folder.
class CubeLUTLibrary : public ::testing::Test {
protected:
    // Must stay declared before data, whose initialiser uses its path: members are built in this
    // order and destroyed in reverse.
    TempDir temp;
    ScopedEnv data{"XDG_DATA_HOME", (temp.path() / "data").string()};
    std::filesystem::path library() const { return CubeLUT::folder(); }
};

TEST_F(CubeLUTLibrary, FolderIsTheProductsLUTFolder)
{
    EXPECT_EQ(library(), temp.path() / "data" / "Quorin Pro" / "LUTs");
}

TEST_F(CubeLUTLibrary, InstallNamesByContentAndWritesOnce)
{
    const auto source = temp / "Film Look.cube";
    write(source, kIdentity);
    const std::string name = CubeLUT::install(source);
    EXPECT_EQ(name, kIdentityName);
    EXPECT_EQ(testing_support::readFile(library() / name), kIdentity);
    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat folder { };
    ASSERT_EQ(::stat(library().c_str(), &folder), 0);
    // The mask drops the file type bits and leaves the permissions, which must admit the owner
    // alone.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    struct stat first { };
    ASSERT_EQ(::stat((library() / name).c_str(), &first), 0);
    EXPECT_EQ(CubeLUT::install(source), name);
    struct stat second { };
    ASSERT_EQ(::stat((library() / name).c_str(), &second), 0);
    // A file replaced by a newly created one would normally have another inode number.
    EXPECT_EQ(first.st_ino, second.st_ino) << "the second import must not rewrite the file";

    // Same stem with new bytes: only the hash part of the name changes, so this version does not
    // collide with the first.
    write(source, kTitled);
    EXPECT_EQ(CubeLUT::install(source), "Film Look" + kTitledSuffix);
}

TEST_F(CubeLUTLibrary, InstallDoesNotCacheALUTUnderANameHoldingOtherText)
{
    // A file already sits under the installed name with other text: it stays, and the import takes
    // the next free name. (The cache is process-wide: this test uses names of its own.)
    const std::string taken = "Swap Look-C8BCE429.cube";
    // The identity with its first and last rows exchanged, so sampling black alone tells the two
    // LUTs apart: 0 from the identity, 1 from this one.
    const std::string swapped = "LUT_3D_SIZE 2\n1 1 1\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n0 0 0\n";
    write(library() / taken, swapped);
    const auto source = temp / "Swap Look.cube";
    write(source, kIdentity);

    const std::string name = CubeLUT::install(source);
    EXPECT_EQ(name, "Swap Look-C8BCE429 2.cube");
    EXPECT_EQ(testing_support::readFile(library() / taken), swapped);
    EXPECT_EQ(testing_support::readFile(library() / name), kIdentity);

    const auto installed = CubeLUT::named(name);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->sample({0.0, 0.0, 0.0}), RGB(0.0, 0.0, 0.0));
    const auto existing = CubeLUT::named(taken);
    ASSERT_TRUE(existing);
    EXPECT_EQ(existing->sample({0.0, 0.0, 0.0}), RGB(1.0, 1.0, 1.0));

    // Importing again finds the disambiguated copy.
    EXPECT_EQ(CubeLUT::install(source), name);
}

TEST_F(CubeLUTLibrary, InstallPassesOnReadAndParseFailures)
{
    EXPECT_THROW(CubeLUT::install(temp / "missing.cube"), std::filesystem::filesystem_error);
    EXPECT_THROW(CubeLUT::install(temp.path()), std::filesystem::filesystem_error);
    const auto invalidText = temp / "latin1.cube";
    // E9 is a whole letter in Latin-1, but in UTF-8 it opens a three-byte sequence that the quote
    // cuts short. The text therefore fails as a read error, before any parsing.
    write(invalidText, "TITLE \"caf\xE9\"\n" + kIdentity);
    EXPECT_THROW(CubeLUT::install(invalidText), std::filesystem::filesystem_error);

    const auto broken = temp / "broken.cube";
    // Size 2 needs 2 * 2 * 2 = 8 rows and the text has one, so the file reads well and only the
    // parser refuses it.
    write(broken, "LUT_3D_SIZE 2\n0 0 0\n");
    try {
        CubeLUT::install(broken);
        FAIL() << "a refused file must not install";
    } catch (const CubeLUT::ParseError& error) {
        EXPECT_STREQ(error.what(), "The LUT says 2³ but has 1 rows.");
    }
    EXPECT_FALSE(std::filesystem::exists(library() / "broken-"));
}

TEST_F(CubeLUTLibrary, AFileOfOneHugeTokenIsRefusedAsNoLUT)
{
    // Sparse: one token of NUL bytes as long as the reader reads, and one byte more than it reads.
    const auto token = temp / "token.cube";
    write(token, "");
    // One mebibyte under the limit, so the read succeeds and the refusal has to come from the
    // parser. Growing an empty file fills it with zero bytes.
    std::filesystem::resize_file(token, CubeLUT::maxFileBytes - (1u << 20));
    try {
        CubeLUT::install(token);
        // Unlike FAIL, this records the failure and carries on, so the larger size below is still
        // tried.
        ADD_FAILURE() << "installed";
    } catch (const CubeLUT::ParseError& error) {
        EXPECT_STREQ(error.what(), "No LUT_3D_SIZE between 2 and 129: not a 3D .cube LUT.");
    }
    // One byte over the limit changes the kind of error: the size is refused while reading, and
    // the parser never sees the text.
    std::filesystem::resize_file(token, CubeLUT::maxFileBytes + 1);
    try {
        CubeLUT::install(token);
        ADD_FAILURE() << "installed";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_too_large);
    }
    // The folder itself is missing, which shows that install creates it only once a file has been
    // accepted.
    EXPECT_FALSE(std::filesystem::exists(library()));
}

TEST_F(CubeLUTLibrary, InstallRefusesWhatIsNoRegularFileAndInstallsNothing)
{
    for (const testing_support::HostileFile kind : testing_support::hostileFiles()) {
        // Every kind is planted at the same path, so the trace is what tells them apart in a
        // failure.
        SCOPED_TRACE(testing_support::nameOf(kind));
        testing_support::plantHostileFile(temp / "Look.cube", kind);
        try {
            CubeLUT::install(temp / "Look.cube");
            ADD_FAILURE() << "installed";
        } catch (const std::filesystem::filesystem_error& error) {
            EXPECT_EQ(error.code(), platform::files::FileError::notRegularFile);
            EXPECT_NE(std::string(error.what()).find("Cannot read the LUT file"), std::string::npos) << error.what();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(library()));
}

TEST_F(CubeLUTLibrary, NamedRefusesNamesThatLeaveTheFolder)
{
    // Valid LUTs sit where each refused name would lead.
    write(library().parent_path() / "outside.cube", kIdentity);
    write(library() / "inside.cube", kIdentity);
    write(library() / "sub" / "nested.cube", kIdentity);
    // Joining a folder with an absolute path yields the absolute path alone, so this name would
    // bypass the library even though it points into it.
    const std::string absolute = (library() / "inside.cube").string();
    // The form of the name decides, not where it ends up: "sub/../inside.cube" leads to a LUT
    // inside the library and is refused all the same.
    for (const std::string& name :
         {std::string("../outside.cube"), absolute, std::string("sub//nested.cube"), std::string("./inside.cube"),
          std::string("sub/../inside.cube"), std::string(""), std::string("sub/")})
        EXPECT_EQ(CubeLUT::named(name), nullptr) << name;
    // A plain subfolder is allowed, so the refusals above are not caused by the slash alone.
    EXPECT_NE(CubeLUT::named("sub/nested.cube"), nullptr);
}

TEST_F(CubeLUTLibrary, NamedRetriesFailuresAndKeepsWhatItLoaded)
{
    // First the file is missing, then it has a size but no rows. Neither null may be remembered,
    // or the valid file written next would not be found.
    EXPECT_EQ(CubeLUT::named("later.cube"), nullptr);
    write(library() / "later.cube", "LUT_3D_SIZE 3\n");
    EXPECT_EQ(CubeLUT::named("later.cube"), nullptr);
    write(library() / "later.cube", kIdentity);
    const auto loaded = CubeLUT::named("later.cube");
    ASSERT_NE(loaded, nullptr);

    std::filesystem::remove(library() / "later.cube");
    // The file is gone, so the same pointer can only come from the cache.
    EXPECT_EQ(CubeLUT::named("later.cube"), loaded);
}

TEST_F(CubeLUTLibrary, ConcurrentRequestsShareOneLoadedLUT)
{
    write(library() / "shared.cube", kIdentity);
    constexpr int kThreads = 8;
    // Sized before the threads start, so each writes its own element and needs no lock.
    std::vector<std::shared_ptr<const CubeLUT>> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&results, i] { results[size_t(i)] = CubeLUT::named("shared.cube"); });
    // Joining makes every thread's write visible here before the results are read.
    for (std::thread& thread : threads)
        thread.join();
    // Checked first because eight nulls would also be equal to one another. The loop then compares
    // pointers, so two separate loads of the same file would fail.
    ASSERT_NE(results[0], nullptr);
    for (const auto& result : results)
        EXPECT_EQ(result, results[0]);
}

} // namespace
