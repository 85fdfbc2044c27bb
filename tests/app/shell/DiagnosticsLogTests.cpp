/*
 * Checks the diagnostics log from its text format up to its file handling. The first tests pin the
 * timestamps, in local time with an offset and in a compact form, and compare the library's own
 * calendar arithmetic with gmtime_r. The writer tests each work in a temporary folder and read the
 * file back, either raw or through log_reading. They cover the first line, odd messages and the
 * size at which the current log replaces the older one.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "app/shell/DiagnosticsLog.hpp"
#include "tests/app/shell/LogReading.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using Diagnostics::kLogName;
using Diagnostics::kOlderLogName;
using Diagnostics::kRotationSize;
using testing_support::readFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
namespace fs = std::filesystem;

TEST(LogTimestamp, IsLocalTimeWithTheZonesOffset)
{
    struct Case {
        const char* zone;
        std::time_t moment;
        const char* expected;
        const char* compact;
    };
    // POSIX zone strings count westward, so NST+3:30 prints as -03:30 and IST-5:30 as +05:30. The
    // NST moment is 03:00 UTC on 29 February 2024, and its local date must step back to the 28th.
    const Case cases[] = {
        {"UTC0", 0, "1970-01-01T00:00:00Z", "19700101T000000"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1772716029, "2026-03-05T14:07:09+01:00", "20260305T140709"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1782907200, "2026-07-01T14:00:00+02:00", "20260701T140000"},
        {"NST+3:30", 1709175600, "2024-02-28T23:30:00-03:30", "20240228T233000"},
        {"IST-5:30", 946665000, "2000-01-01T00:00:00+05:30", "20000101T000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const ScopedEnv tz("TZ", c.zone);
        ::tzset();
        EXPECT_EQ(Diagnostics::timestamp(c.moment), c.expected);
        EXPECT_EQ(Diagnostics::compactTimestamp(c.moment), c.compact);
    }
    ::unsetenv("TZ");
    ::tzset();
}

// The signal-safe formatter does its own calendar arithmetic: check it against the C library's.
TEST(LogTimestamp, CalendarArithmeticAgreesWithTheCLibrary)
{
    // The range runs from 1900 to the end of 2099. One step is 90 days plus 1777 seconds, so the
    // time of day shifts with each sample as well as the date.
    for (std::int64_t moment = -2'208'988'800; moment < 4'102'444'800; moment += 7'777'777) {
        const std::time_t t = std::time_t(moment);
        std::tm utc{};
        ASSERT_TRUE(::gmtime_r(&t, &utc));
        char expected[64];
        std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%SZ", &utc);
        char text[Diagnostics::kTimestampCapacity];
        Diagnostics::formatTimestamp(t, 0, text);
        ASSERT_STREQ(text, expected) << moment;
    }
}

TEST(LogWriter, TheFirstLineCreatesFolderAndFile)
{
    const TempDir dir;
    const fs::path folder = dir / "state" / "Quorin Pro" / "Logs";
    // The result is true when the line starts a new file, here and after a rotation, and false
    // when it joins an existing one.
    EXPECT_TRUE(Diagnostics::writeLine(folder, "first"));
    EXPECT_FALSE(Diagnostics::writeLine(folder, "second"));
    const std::vector<std::string> lines = log_reading::lines(folder / kLogName);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(log_reading::messages(folder / kLogName), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(LogWriter, MessagesAreWrittenExactlyAsGiven)
{
    const TempDir dir;
    Diagnostics::writeLine(dir.path(), "one\ntwo");
    Diagnostics::writeLine(dir.path(), "");
    Diagnostics::writeLine(dir.path(), "Grüße");
    const std::vector<std::string> lines = log_reading::lines(dir / std::string(kLogName));
    // The line break inside the first message is kept, so three messages give four lines and the
    // second line has no stamp.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].ends_with("  one"));
    EXPECT_EQ(lines[1], "two");
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(\S+  )"))) << "an empty message: stamp and two spaces";
    EXPECT_TRUE(lines[3].ends_with("  Grüße"));
    EXPECT_EQ(readFile(dir / std::string(kLogName)).back(), '\n');
}

TEST(LogWriter, RotatesOnlyAFileOverTheLimit)
{
    struct Case {
        std::uintmax_t size;
        bool rotates;
    };
    for (const Case c : {Case{kRotationSize - 1, false}, Case{kRotationSize, false}, Case{kRotationSize + 1, true}}) {
        SCOPED_TRACE(c.size);
        const TempDir dir;
        const fs::path current = dir / std::string(kLogName);
        const fs::path older = dir / std::string(kOlderLogName);
        const std::string full(c.size, 'x');
        {
            std::ofstream(current, std::ios::binary) << full;
        }
        {
            std::ofstream(older) << "the one before";
        }

        EXPECT_EQ(Diagnostics::writeLine(dir.path(), "next"), c.rotates);
        if (c.rotates) {
            EXPECT_EQ(readFile(older), full) << "the older log is replaced";
            EXPECT_EQ(log_reading::messages(current), std::vector<std::string>{"next"});
            EXPECT_EQ(log_reading::lines(current).size(), 1u);
        } else {
            EXPECT_EQ(readFile(older), "the one before");
            // The size is judged before the line is added: a file of exactly kRotationSize still
            // grows. The filler has no line break, so the new line continues it, and only the
            // start and the end are compared.
            EXPECT_TRUE(readFile(current).starts_with(full));
            EXPECT_TRUE(readFile(current).ends_with("  next\n"));
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);
    }
}

} // namespace
