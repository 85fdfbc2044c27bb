#include <QObject>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/urls/UrlOpener.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/TempDir.hpp"

using testing_support::readFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::waitUntil;

namespace {

// Puts an xdg-open first on PATH that records its arguments, one per line, after their count, and
// then runs `then` (its exit status is the opener's).
struct FakeXdgOpen {
    TempDir folder;
    std::filesystem::path record = folder / "arguments";
    std::optional<ScopedEnv> path;
    std::optional<ScopedEnv> recordPath;

    explicit FakeXdgOpen(const std::string& then = "exit 0")
    {
        const std::filesystem::path script = folder / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$#\" \"$@\" > \"$FAKE_OPEN_RECORD.tmp\"\n"
                                 "mv \"$FAKE_OPEN_RECORD.tmp\" \"$FAKE_OPEN_RECORD\"\n"
                              << then << "\n";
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

TEST(UrlOpener, ReportsWhetherTheDesktopTookTheUrl)
{
    testing_support::qtApplication();
    struct Case {
        const char* opener; // the fake's last line; null: no xdg-open on PATH
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"exit 0", "quorinpro://import", true},
        {"exit 3", "quorinpro://import", false}, // xdg-open: no handler for the scheme
        {"exit 4", "quorinpro://open", false},   // the handler failed
        {"kill -KILL $$", "quorinpro://open", false},
        {nullptr, "quorinpro://import", false},
        {"exit 0", "no scheme here", false},
        // The handler still runs in the opener's place when the wait ends: it was started.
        {"exec sleep 30 >/dev/null 2>&1", "quorinpro://import", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener ? c.opener : "no opener");
        std::optional<FakeXdgOpen> fake;
        std::optional<ScopedEnv> emptyPath;
        if (c.opener)
            fake.emplace(c.opener);
        else
            emptyPath.emplace("PATH", TempDir().path().string());
        QObject context;
        std::vector<bool> reports;
        platform::urls::open(c.url, &context, [&](bool opened) { reports.push_back(opened); });
        ASSERT_TRUE(waitUntil([&] { return !reports.empty(); }, 3 * int(platform::urls::kHandOverWait.count())));
        waitUntil([] { return false; }, 50); // a second report would come now
        EXPECT_EQ(reports, std::vector<bool>{c.opened}) << c.url;
    }
}

TEST(UrlOpener, NothingIsReportedOnceTheAskerIsGone)
{
    testing_support::qtApplication();
    FakeXdgOpen fake("exit 3");
    bool reported = false;
    {
        QObject context;
        platform::urls::open("quorinpro://open", &context, [&](bool) { reported = true; });
    }
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(fake.record); }));
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(reported);
}
