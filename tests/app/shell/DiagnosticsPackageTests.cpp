/*
 * Builds diagnostics packages in temporary folders and inspects the resulting zip, then checks the
 * text of the summary. The fixture redirects HOME and the state folder and puts shell scripts in
 * place of journalctl and coredumpctl, so the contents don't depend on the machine's own logs. A
 * package runs from makePackage through unzip to a map of paths and bytes that the tests compare.
 * The summary test needs none of this and works on a filled-in set of facts.
 */
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/shell/Diagnostics.hpp"
#include "app/shell/DiagnosticsPackage.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/Unzip.hpp"

namespace {

namespace fs = std::filesystem;

fs::path script(const fs::path& file, const std::string& body)
{
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(file, fs::perms::owner_all);
    return file;
}

// Members are initialised in this order, and later ones use home, so it has to stay first. The
// environment is redirected before a test body asks Diagnostics for its folder.
struct DiagnosticsPackage : testing::Test {
    testing_support::TempDir home;
    testing_support::ScopedEnv homeEnv{"HOME", home.path().string()};
    testing_support::ScopedEnv stateEnv{"XDG_STATE_HOME", (home / "state").string()};
    testing_support::TempDir temporary;
    // The coredumpctl script looks at its fourth argument: quorin-pro yields a listing and exit
    // code 0, anything else a message and exit code 1. That message must not end up in the
    // package.
    Diagnostics::PackageTools tools{script(home / "journalctl", "echo \"Dec 26 quorin: started\""),
                                    script(home / "coredumpctl",
                                           "if [ \"$4\" = quorin-pro ]; then echo 'PID: 12 (quorin-pro)'; exit 0; fi\n"
                                           "echo 'No coredumps found.'; exit 1"),
                                    std::chrono::milliseconds(10000)};

    // The package's files by their path below the package folder; the folder's name in `top`.
    std::map<std::string, std::string> filesOf(const fs::path& zip, std::string& top)
    {
        std::map<std::string, std::string> files;
        for (const auto& [name, bytes] : testing_support::unzip(zip)) {
            // An entry P/Crashes/a.txt gives the top folder P and the key Crashes/a.txt. Entries
            // that end in a slash are folders and are left out.
            const size_t slash = name.find('/');
            top = name.substr(0, slash);
            if (name.back() != '/')
                files[name.substr(slash + 1)] = bytes;
        }
        return files;
    }
};

} // namespace

TEST_F(DiagnosticsPackage, TheZipHoldsThePackageFolderWithItsFiles)
{
    fs::create_directories(Diagnostics::folder());
    std::ofstream(Diagnostics::folder() / "Quorin Pro.log") << "a line\n";
    const fs::path zip = Diagnostics::makePackage("the summary", temporary.path(), tools);
    ASSERT_TRUE(fs::is_regular_file(zip));
    EXPECT_EQ(zip.parent_path().parent_path(), temporary.path());
    EXPECT_EQ(zip.parent_path().filename().string().size(), 36u) << "a new working folder, named by a UUID";
    // stem() drops only the last extension, so the dot in 14.07 survives. The time of the run
    // varies, hence the comparison of the length, 23 + 16 = 39 characters, rather than of the
    // text.
    const std::string name = zip.stem().string();
    EXPECT_EQ(name.rfind("Quorin Pro Diagnostics ", 0), 0u);
    EXPECT_EQ(name.size(), std::string("Quorin Pro Diagnostics 2026-03-05 14.07").size());
    EXPECT_TRUE(fs::is_directory(zip.parent_path() / name)) << "the folder stays beside its zip";

    std::string top;
    const auto files = filesOf(zip, top);
    EXPECT_EQ(top, name);
    std::set<std::string> names;
    for (const auto& [path, bytes] : files)
        names.insert(path);
    EXPECT_EQ(
        names,
        (std::set<std::string>{"info.txt", "Quorin Pro.log", "system-log.txt", "Crashes/quorin-pro-coredumps.txt"}));
    EXPECT_EQ(files.at("info.txt"), "the summary");
    // Compares just the seven characters written above, so text after them doesn't matter.
    EXPECT_EQ(files.at("Quorin Pro.log").substr(0, 7), "a line\n");
    EXPECT_EQ(files.at("system-log.txt"), "Dec 26 quorin: started\n");
    EXPECT_EQ(files.at("Crashes/quorin-pro-coredumps.txt"), "PID: 12 (quorin-pro)\n");
}

TEST_F(DiagnosticsPackage, WithoutToolsTheLogSaysSoAndThereIsNoCrashFolder)
{
    tools.journalctl = (home / "missing-journalctl").string();
    tools.coredumpctl = (home / "missing-coredumpctl").string();
    std::string top;
    const auto files = filesOf(Diagnostics::makePackage("s", temporary.path(), tools), top);
    EXPECT_EQ(files.at("system-log.txt"), "The system log was not available.\n");
    for (const auto& [path, bytes] : files)
        EXPECT_NE(path.rfind("Crashes", 0), 0u) << path;
    EXPECT_FALSE(files.count("Quorin Pro.1.log"));
}

TEST_F(DiagnosticsPackage, AnUnwritableFolderIsTheFileSystemsError)
{
    // A regular file in the place of the folder makes the creation fail whatever the user's
    // rights, which permission bits would not do for root.
    std::ofstream(temporary / "taken") << "a file where the folder should go";
    EXPECT_THROW(Diagnostics::makePackage("s", temporary / "taken", tools), fs::filesystem_error);
}

TEST(DiagnosticsSummary, LinesInTheirOrder)
{
    Diagnostics::SummaryFacts facts;
    facts.now = std::chrono::system_clock::from_time_t(1772716029); // 2026-03-05 13:07:09 UTC
    facts.appVersion = "1.4 (212, com.quorinpro.app)";
    facts.appPath = "/opt/quorin-pro/bin/quorin-pro";
    facts.system = "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)";
    facts.machine = "Machine: X1, Ryzen 7, 31 GB";
    facts.gpu = "pthread-cpu";
    facts.displays = {"HDMI-1 1920×1080", "eDP-1 1512×982"};
    facts.installedPlugin = "1.4";
    facts.pluginRecords = {"com.quorinpro.fxplug.service\t1.4\t/opt/quorin-pro/lib/QuorinProService.so"};
    EXPECT_EQ(Diagnostics::summaryText(facts),
              "Quorin Pro diagnostics, 2026-03-05 13:07:09 +0000\n"
              "\n"
              "App: 1.4 (212, com.quorinpro.app)\n"
              "App path: /opt/quorin-pro/bin/quorin-pro\n"
              "Linux: Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)\n"
              "Machine: X1, Ryzen 7, 31 GB\n"
              "GPU: pthread-cpu\n"
              "Displays: HDMI-1 1920×1080, eDP-1 1512×982\n"
              "Installed plug-in: 1.4\n"
              "\n"
              "Plug-in registration:\n"
              "com.quorinpro.fxplug.service\t1.4\t/opt/quorin-pro/lib/QuorinProService.so\n"
              "Final Cut panel:");
    // The two empty facts are treated differently: a missing plug-in drops its line, a missing
    // path keeps the line with a question mark.
    facts.installedPlugin.clear();
    facts.appPath.clear();
    const std::string text = Diagnostics::summaryText(facts);
    EXPECT_EQ(text.find("Installed plug-in"), std::string::npos);
    EXPECT_NE(text.find("\nApp path: ?\n"), std::string::npos);
}
