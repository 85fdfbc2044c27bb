// The program itself, started as a user would: offscreen, on an X server, without a display, and
// installed into a prefix of its own.

#include <QColor>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// A home of its own for one start of the program.
struct Home {
    // The paths this struct hands out all lie inside this folder, so a test keeps its Home in
    // scope until its last check.
    TempDir dir;
    Environment environment(Environment more = {}) const
    {
        // The XDG variables take precedence over the defaults derived from HOME, so they are set
        // one by one; linkFolder() and log() rely on the data and state values given here.
        Environment all{{"HOME", dir.path().string()},
                        {"XDG_CONFIG_HOME", (dir / "config").string()},
                        {"XDG_DATA_HOME", (dir / "data").string()},
                        {"XDG_STATE_HOME", (dir / "state").string()},
                        {"XDG_CACHE_HOME", (dir / "cache").string()},
                        {"QUORIN_APP_SERVICE", service()}};
        // The extras follow the fixed entries; no test here passes a name that is already in the
        // list.
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    // A single-instance name of its own, so that starts of several tests never meet.
    std::string service() const
    {
        std::string name = dir.path().filename().string();
        // A folder called "run-7" gives "com.quorinpro.test.trun_7": hyphens become underscores,
        // and the "t" keeps the last part from starting with a digit.
        std::replace(name.begin(), name.end(), '-', '_');
        return "com.quorinpro.test.t" + name;
    }
    // The program keeps its running mark, app.pid, in this folder; the folder stays after a quit
    // while the mark goes.
    fs::path linkFolder() const { return dir / "data" / "Quorin Pro" / "Final Cut"; }
    fs::path log() const { return dir / "state" / "Quorin Pro" / "Logs" / "Quorin Pro.log"; }
};

// Runs the program to its shown main window and back, with a time limit.
ChildStatus runToShownWindow(const std::string& program, const Environment& environment)
{
    const pid_t child = startChild(program, {}, environment);
    // A failed start and a timeout both return a default ChildStatus, so callers check exited
    // before they look at anything else.
    if (child < 0)
        return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs. The call that ends the loop has
    // also reaped the child and filled in status, so no further wait follows.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        // SIGKILL cannot be caught, so the blocking waitpid after it returns soon and leaves no
        // zombie behind.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ChildStatus result;
    // The exit code means something only after a normal exit; a child ended by a signal gives
    // exited = false and -1.
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}

std::string readText(const fs::path& file)
{
    // A file that cannot be opened reads as an empty string, so a missing log or entry shows up as
    // a failed search in the caller.
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// True when a pixel of the colour is in the region: the logo's red arc proves the logo file loaded.
bool hasColorNear(const QImage& image, const QRect& region, QColor color)
{
    // QRect's bottom() and right() are inclusive: QRect(0, 0, 200, 60) covers rows 0 to 59 and
    // columns 0 to 199. The second condition stops at the image's edge when the region reaches
    // past it.
    for (int y = region.top(); y <= region.bottom() && y < image.height(); ++y)
        for (int x = region.left(); x <= region.right() && x < image.width(); ++x) {
            // Each channel may differ by at most 23, which leaves room for antialiasing. For the
            // logo's (224, 104, 90) that accepts red 201 to 247, green 81 to 127 and blue 67 to
            // 113.
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 24 && std::abs(pixel.green() - color.green()) < 24 &&
                std::abs(pixel.blue() - color.blue()) < 24)
                return true;
        }
    return false;
}

// Runs the program until its window-picture hook wrote the picture, then ends it.
QImage pictureOfRun(const std::string& program, const fs::path& picture, const Environment& environment)
{
    const pid_t child = startChild(program, {}, environment);
    if (child < 0)
        return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    QImage image;
    // A picture that does not load yet leaves the image null and is tried again in the next round.
    // If none loads in time the caller gets a null image, which it must check.
    while (std::chrono::steady_clock::now() < deadline && image.isNull()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (fs::exists(picture))
            image.load(QString::fromStdString(picture.string()));
    }
    ::kill(child, SIGKILL);
    // The program was killed, so its status says nothing about the run and is dropped; the wait
    // only reaps it.
    waitChild(child);
    return image;
}

TEST(Program, StartsOffscreenShowsItsWindowAndQuitsCleanly)
{
    Home home;
    // QUORIN_QUIT_WHEN_SHOWN makes the program end by itself; without it the run would last until
    // the time limit and count as not exited.
    const ChildStatus status = runToShownWindow(
        QUORIN_PRO, home.environment({{"QT_QPA_PLATFORM", "offscreen"}, {"QUORIN_QUIT_WHEN_SHOWN", "1"}}));
    ASSERT_TRUE(status.exited);
    EXPECT_EQ(status.exitCode, 0);
    // The mark itself is gone by now, so the folder that held it is the evidence that it was
    // written.
    EXPECT_TRUE(fs::is_directory(home.linkFolder())) << "the running mark was written";
    EXPECT_FALSE(fs::exists(home.linkFolder() / "app.pid")) << "and removed at quit";
    EXPECT_NE(readText(home.log()).find("Quorin Pro"), std::string::npos);
}

TEST(Program, TheLaunchRemovesTemporaryFilesOfSavesThatWereKilled)
{
    Home home;
    const fs::path projects = home.dir / "data" / "Quorin Pro" / "Projects";
    const fs::path instance = home.linkFolder() / "0B6E3A1C-6F7D-4B5E-9A2F-3C4D5E6F7A8B";
    // Each name is a dot, the final file name and a six-character suffix, one for each folder the
    // program saves into.
    const fs::path left[] = {projects / ".Edit.json.Ab12Cd", instance / ".frame.mrf.Qq11Ww",
                             home.dir / "config" / ".com.quorinpro.app.json.Xy34Zw"};
    // These must survive: the first has no such suffix, and the second has one but carries another
    // name in the configuration folder, which other programs may share.
    const fs::path kept[] = {projects / ".notes", home.dir / "config" / ".other.json.Ab12Cd"};
    for (const fs::path& file : {left[0], left[1], left[2], kept[0], kept[1]}) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "half written";
        // The temporary stream above is closed at the end of its statement, so this later change
        // of time sticks. Two hours back, the file looks abandoned and not like a save in
        // progress.
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    const ChildStatus status = runToShownWindow(
        QUORIN_PRO, home.environment({{"QT_QPA_PLATFORM", "offscreen"}, {"QUORIN_QUIT_WHEN_SHOWN", "1"}}));
    ASSERT_TRUE(status.exited);
    for (const fs::path& file : left)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : kept)
        EXPECT_TRUE(fs::exists(file)) << file;
}

TEST(Program, ASignalToTerminateQuitsThroughTheUsualTermination)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        Home home;
        // QUORIN_QUIT_WHEN_SHOWN is left out, so the program keeps running until the signal
        // arrives.
        const pid_t child = startChild(QUORIN_PRO, {}, home.environment({{"QT_QPA_PLATFORM", "offscreen"}}));
        ASSERT_GT(child, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The mark shows that the launch has run. A signal sent much earlier could meet the
        // default action, which ends the process without any termination code.
        while (!fs::exists(home.linkFolder() / "app.pid") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(home.linkFolder() / "app.pid")) << "the launch ran";
        ::kill(child, signal);
        const ChildStatus status = waitChild(child);
        // A signal that is not handled would end the process directly and give exited = false, so
        // this tells a real quit from a plain kill.
        EXPECT_TRUE(status.exited) << signal;
        EXPECT_EQ(status.exitCode, 0) << signal;
        EXPECT_FALSE(fs::exists(home.linkFolder() / "app.pid")) << "termination removed the running mark";
    }
}

TEST(Program, StartsOnAnXServer)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    Home home;
    // The -a option picks a free server number, so parallel runs do not collide. xvfb-run passes
    // on the exit status of the program it ran.
    const ChildStatus run = runChild("/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1920x1080x24", QUORIN_PRO},
                                     home.environment({{"QT_QPA_PLATFORM", "xcb"}, {"QUORIN_QUIT_WHEN_SHOWN", "1"}}));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Program, WithoutADisplayItSaysSoInOneLineAndFails)
{
    Home home;
    const fs::path errors = home.dir / "stderr.txt";
    // The words after the script become $0 and $1, so paths need no quoting inside it. With exec
    // the program replaces the shell, and the exit code checked below is the program's own.
    const ChildStatus status =
        runChild("/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", QUORIN_PRO, errors.string()},
                 home.environment({{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}));
    ASSERT_TRUE(status.exited);
    EXPECT_EQ(status.exitCode, 1);
    const std::string text = readText(errors);
    EXPECT_NE(text.find("no display"), std::string::npos) << text;
    // One newline means one finished line, so extra messages from the toolkit would fail the test
    // too.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST(Program, TheWindowPictureHookWritesTheMainWindowsContent)
{
    Home home;
    const fs::path picture = home.dir / "window.png";
    const QImage image =
        pictureOfRun(QUORIN_PRO, picture,
                     home.environment({{"QT_QPA_PLATFORM", "offscreen"}, {"MIRANDEL_SCREENSHOT", picture.string()}}));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1440, 900));
    EXPECT_TRUE(hasColorNear(image, QRect(0, 0, 200, 60), QColor(0xe0, 0x68, 0x5a))) << "the logo is drawn";
}

// True when some pixel of the region passes the test.
template<typename Test> bool anyPixel(const QImage& image, const QRect& region, Test test)
{
    for (int y = region.top(); y <= region.bottom() && y < image.height(); ++y)
        for (int x = region.left(); x <= region.right() && x < image.width(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

TEST(Program, OnAnXServerThePictureShowsThePlayerAndTheScopeArea)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    Home home;
    const fs::path picture = home.dir / "window.png";
    // The program runs until its picture is written (at most 30 s), then is asked to quit.
    const std::string script = "\"$0\" & p=$!; i=0; while [ ! -s \"$1\" ] && [ $i -lt 300 ]; do sleep 0.1; "
                               "i=$((i+1)); done; sleep 0.5; kill $p; wait $p";
    // The shell gets the program as $0 and the picture as $1. It polls up to 300 times at 0.1 s
    // for a file that is not empty, waits 0.5 s more so that writing can finish, then sends
    // SIGTERM and reaps the program before the X server goes.
    const ChildStatus run =
        runChild("/usr/bin/xvfb-run",
                 {"-a", "-s", "-screen 0 1920x1080x24", "/bin/sh", "-c", script, QUORIN_PRO, picture.string()},
                 home.environment({{"QT_QPA_PLATFORM", "xcb"}, {"MIRANDEL_SCREENSHOT", picture.string()}}));
    ASSERT_TRUE(run.exited);
    QImage image(QString::fromStdString(picture.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1440, 900));
    // The player's picture area, black around the picture, left of the flow panel.
    EXPECT_EQ(image.pixelColor(60, 200), QColor(0, 0, 0)) << "the player's viewport";
    EXPECT_NE(image.pixelColor(700, 200), QColor(0, 0, 0)) << "the flow panel beside it";
    // The scope area at the bottom right: the waveform's dark ground with its amber graticule.
    const QRect scopes(720, 600, 700, 280);
    // White at 0.06 is 0.06 x 255 = 15.3, stored as 15 in each channel.
    EXPECT_TRUE(anyPixel(image, scopes, [](QColor c) { return c.red() == 15 && c.green() == 15 && c.blue() == 15; }))
        << "the scope's background, white 0.06";
    // Amber has far more red than blue: (160, 120, 60) passes, while a grey such as (160, 160,
    // 160) fails because its red does not exceed its blue.
    EXPECT_TRUE(anyPixel(image, scopes, [](QColor c) { return c.red() > 110 && c.red() > c.blue() + 50; }))
        << "the graticule's labels";
}

TEST(Program, InstallsIntoAPrefixAndRunsFromThere)
{
    TempDir prefix;
    const ChildStatus installed =
        runChild(QUORIN_CMAKE, {"--install", QUORIN_BUILD_DIR, "--prefix", prefix.path().string()});
    ASSERT_TRUE(installed.exited);
    ASSERT_EQ(installed.exitCode, 0);
    const fs::path program = prefix / "bin" / "quorin-pro";
    for (const fs::path& file :
         {program, prefix / "share" / "quorin-pro" / "QuorinPro.cl", prefix / "share" / "quorin-pro" / "Logo.svg",
          prefix / "share" / "quorin-pro" / "icons" / "eyedropper.halffull.svg",
          prefix / "share" / "applications" / "quorin-pro.desktop",
          prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / "quorin-pro.svg"})
        EXPECT_TRUE(fs::exists(file)) << file;
    const std::string entry = readText(prefix / "share" / "applications" / "quorin-pro.desktop");
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/quorinpro;"), std::string::npos);
    EXPECT_NE(entry.find("Icon=quorin-pro"), std::string::npos);
    // The newlines on both sides pin the whole line, with the absolute program path unquoted. That
    // form holds for a prefix without special characters; the next test covers the quoted one.
    EXPECT_NE(entry.find("\nExec=" + program.string() + " %U\n"), std::string::npos)
        << "opening a quorinpro: URL needs no PATH: " << entry;

    // Without QUORIN_RESOURCES the installed program finds its resources beside itself.
    Home home;
    const fs::path picture = home.dir / "window.png";
    const QImage image = pictureOfRun(
        program.string(), picture,
        home.environment(
            {{"QT_QPA_PLATFORM", "offscreen"}, {"QUORIN_RESOURCES", ""}, {"MIRANDEL_SCREENSHOT", picture.string()}}));
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(hasColorNear(image, QRect(0, 0, 200, 60), QColor(0xe0, 0x68, 0x5a)))
        << "the installed logo was found from the program's own path";
}

TEST(Program, TheInstalledDesktopEntryQuotesAProgramPathThatNeedsIt)
{
    // The install's own step, for a prefix with a space and a "$" (the entry format escapes a quoted
    // "$", and the string format that backslash once more).
    TempDir staging;
    // In script mode CMake needs the -D definitions before -P. DESTDIR moves only where the file
    // is written: it lands under staging, while the Exec line names the prefix alone.
    const ChildStatus run = runChild(QUORIN_CMAKE,
                                     {"-DCMAKE_INSTALL_PREFIX=/opt/Quorin $Apps",
                                      "-DQUORIN_DESKTOP_ENTRY=" + std::string(QUORIN_SOURCE_DIR) + "/resources/quorin-pro.desktop",
                                      "-DQUORIN_DESKTOP_FILE=share/applications/quorin-pro.desktop",
                                      "-DQUORIN_DESKTOP_PROGRAM=bin/quorin-pro", "-P",
                                      std::string(QUORIN_SOURCE_DIR) + "/cmake/install/DesktopEntry.cmake"},
                                     {{"DESTDIR", staging.path().string()}});
    ASSERT_TRUE(run.exited && run.exitCode == 0);
    const std::string entry = readText(staging / "opt/Quorin $Apps/share/applications/quorin-pro.desktop");
    // The literal's four backslashes are two in the file. Reading the entry's string turns them
    // into one, and the quoting rule then reads backslash-dollar as a plain "$".
    EXPECT_NE(entry.find("\nExec=\"/opt/Quorin \\\\$Apps/bin/quorin-pro\" %U\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/quorinpro;\n"), std::string::npos) << entry;
}

} // namespace
