#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/urls/UrlOpener.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/TempDir.hpp"

using testing_support::readFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::waitUntil;

namespace {

// Puts an xdg-open first on PATH that records its arguments, one per line, after their count.
struct FakeXdgOpen {
    TempDir folder;
    std::filesystem::path record = folder / "arguments";
    std::optional<ScopedEnv> path;
    std::optional<ScopedEnv> recordPath;

    FakeXdgOpen()
    {
        const std::filesystem::path script = folder / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$#\" \"$@\" > \"$FAKE_OPEN_RECORD.tmp\"\n"
                                 "mv \"$FAKE_OPEN_RECORD.tmp\" \"$FAKE_OPEN_RECORD\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* old = std::getenv("PATH");
        path.emplace("PATH", folder.path().string() + ":" + (old ? old : "/usr/bin:/bin"));
        recordPath.emplace("FAKE_OPEN_RECORD", record.string());
    }
};

} // namespace

TEST(UrlOpener, HandsTheUrlToXdgOpenAsOneArgumentThatNoShellReads)
{
    testing_support::qtApplication();
    FakeXdgOpen fake;
    const std::filesystem::path planted = fake.folder / "planted";
    // Every character stays within what a strict URL allows, so only a shell would split it.
    const std::string url =
        "quorinpro://import?a=1;touch$IFS" + planted.string() + "&b=$(touch$IFS" + planted.string() + ")";

    std::string error;
    ASSERT_TRUE(platform::urls::open(url, &error)) << error;

    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(fake.record); }));
    EXPECT_EQ(readFile(fake.record), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(planted));
}

TEST(UrlOpener, RefusesTextsThatAreNotUrls)
{
    testing_support::qtApplication();
    for (const std::string text : {"", "--help", "no scheme here", "quorinpro://bad host"}) {
        std::string error;
        EXPECT_FALSE(platform::urls::open(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}
