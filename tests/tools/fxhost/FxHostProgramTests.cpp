// The fxhost program end to end: registration, listing, parameters, renders to files, errors and
// windows.

#include <QCoreApplication>
#include <QImage>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/fxplug/PluginRegistry.hpp"
#include "platform/notify/HostEditor.hpp"
#include "tests/support/PrivateSessionBus.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempDir.hpp"

namespace {

// One finished run of the program. The status stays -1 when the pipe could not be opened or the
// run did not end by a normal exit, so it cannot be mistaken for an exit code.
struct HostRun {
    int status = -1;
    std::string output; // stdout and stderr
};

// Single quotes keep spaces and brackets from the shell, as in "Test Gain". The text must hold no
// single quote of its own, since that would end the quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Runs the program through the shell and blocks until it ends. A test that must watch the program
// while it runs starts it with startChild instead.
HostRun fxhost(const std::vector<std::string>& arguments)
{
    std::string command = quoted(FXHOST_PROGRAM);
    for (const std::string& argument : arguments)
        command += " " + quoted(argument);
    // Left unquoted so that the shell acts on it: error messages go to stderr, and the tests look
    // for them in the same output as the listings.
    command += " 2>&1";
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    // Reads until the end of the output before pclose waits; a child facing a full pipe that
    // nobody reads would never finish.
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The arguments that choose the test effect, placed after the command word by the calls below.
const std::vector<std::string> kEffect{"--library", FX_TEST_EFFECT, "--effect", "Test Gain"};

// Takes the head by value, so kEffect is copied and stays as it is. Calls nest: with({"params"},
// with(kEffect, {"--press", "6"})) gives params, the four effect arguments, then --press 6.
std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

} // namespace

TEST(FxHostProgram, RegistersAndFindsAService)
{
    const HostRun registered = fxhost({"register", "--library", FX_TEST_EFFECT});
    ASSERT_EQ(registered.status, 0) << registered.output;
    // Looked up in this process after the child has ended, so the record must have been stored
    // where another process can find it.
    const auto record = platform::fxplug::plugin_registry::find("com.quorinpro.tests.effect");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->library, std::filesystem::path(FX_TEST_EFFECT));
    EXPECT_EQ(record->version, "7");
    EXPECT_EQ(record->effectIDs, (std::vector<std::string>{"6F1C2A4E-37B0-4C55-9D1A-0B8E2C6D7F10"}));

    const HostRun listed = fxhost({"list", "--plugin", "com.quorinpro.tests.effect"});
    ASSERT_EQ(listed.status, 0) << listed.output;
    EXPECT_NE(listed.output.find("TestGain\tTest Gain\tTests\t6F1C2A4E-37B0-4C55-9D1A-0B8E2C6D7F10"), std::string::npos)
        << listed.output;

    const HostRun missing = fxhost({"list", "--plugin", "com.example.absent"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("No plug-in \"com.example.absent\" is registered"), std::string::npos);
}

TEST(FxHostProgram, ParametersFromArgumentsAndFile)
{
    testing_support::TempDir dir;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // child reads it. One key is a parameter's name and the other a parameter's id, as both are
    // accepted.
    std::ofstream(dir / "values.json") << R"({"Channel": "Blue", "4": [0.2, 0.4]})";
    const HostRun run = fxhost(
        with({"params"},
             with(kEffect, {"--parameters", (dir / "values.json").string(), "--set", "Gain=1.5", "--press", "6"})));
    ASSERT_EQ(run.status, 0) << run.output;
    // The output may carry stderr text ahead of the listing, so parsing begins at the first
    // bracket.
    const auto json = nlohmann::json::parse(run.output.substr(run.output.find('[')));
    EXPECT_EQ(json[0]["value"], 2.5) << "set to 1.5, then the button added 1";
    // Menu values count from zero: All, Red, Green, Blue makes Blue 3. The list index counts from
    // zero too, so parameter 4 is json[3].
    EXPECT_EQ(json[2]["value"], 3);
    EXPECT_EQ(json[3]["value"], nlohmann::json::array({0.2, 0.4}));

    // The effect creates Gain with a range of 0 to 4, so 9 is refused, with exit code 1 and not
    // the usage code 64.
    const HostRun bad = fxhost(with({"params"}, with(kEffect, {"--set", "Gain=9"})));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("\"Gain\": the value lies outside"), std::string::npos) << bad.output;
}

TEST(FxHostProgram, RendersSixteenBitPNGAndEXR)
{
    testing_support::TempDir dir;
    const std::string png = (dir / "out.png").string();
    // A 64x32 picture in tiles of 16 is 4 across and 2 down, which gives the 8 tiles expected
    // below.
    const HostRun run = fxhost(with(
        {"render"},
        with(kEffect, {"--size", "64x32", "--tile", "16", "--threads", "3", "--set", "Gain=0.5", "--output", png})));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("rendered 8 tiles on"), std::string::npos) << run.output;
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(64, 32));
    EXPECT_EQ(image.depth(), 64) << "16 bits per channel";
    // The ramp's right edge at half gain; its top row is green 1 at half gain.
    const QRgba64 topRight = image.pixelColor(63, 0).rgba64();
    // Half of 65535 is about 32768. The margin of 40 is roughly 0.0006 of the full range, which
    // leaves room for rounding on the way to the file.
    EXPECT_NEAR(topRight.red(), 32768, 40);
    EXPECT_NEAR(topRight.green(), 32768, 40);

    const std::string exr = (dir / "out.exr").string();
    const HostRun second = fxhost(with({"render"}, with(kEffect, {"--size", "16x16", "--output", exr})));
    ASSERT_EQ(second.status, 0) << second.output;
    std::ifstream in(exr, std::ios::binary);
    std::string magic(4, '\0');
    in.read(magic.data(), 4);
    // The four leading bytes show the format without an EXR reader here. The length is passed so
    // that the comparison covers exactly four bytes.
    EXPECT_EQ(magic, std::string("\x76\x2f\x31\x01", 4));

    const HostRun wrong =
        fxhost(with({"render"}, with(kEffect, {"--size", "16x16", "--output", (dir / "out.tga").string()})));
    EXPECT_EQ(wrong.status, 1);
}

TEST(FxHostProgram, TheEffectsErrorEndsTheRender)
{
    testing_support::TempDir dir;
    const HostRun run = fxhost(
        with({"render"}, with(kEffect, {"--size", "8x8", "--set", "Fail=on", "--output", (dir / "x.png").string()})));
    // An error from the effect ends with 2, apart from the 1 of a refused request and the 64 of
    // wrong usage. With Fail on, the effect fails in pluginState, before any tile is rendered.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("Test effect: told to fail (FxPlugErrorDomain 100001)"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

TEST(FxHostProgram, ShowsCustomViewsAndTheRemoteWindow)
{
    testing_support::TempDir dir;
    // Parameter 11 is the effect's Open Window button. The two windows are the inspector and the
    // one the button opens, each saved as a picture in the given directory.
    const HostRun run = fxhost(with({"show"}, with(kEffect, {"--press", "11", "--screenshot", dir.path().string()})));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("windows: 2"), std::string::npos) << run.output;
    const QImage inspector(QString::fromStdString((dir / "inspector.png").string()));
    const QImage remote(QString::fromStdString((dir / "remote-1.png").string()));
    ASSERT_FALSE(inspector.isNull());
    ASSERT_FALSE(remote.isNull());
    EXPECT_EQ(remote.size(), QSize(320, 200));
}

TEST(FxHostProgram, UsageErrors)
{
    // In turn: no command, an unknown command, an option without its value, and an unknown name
    // after --without.
    EXPECT_EQ(fxhost({}).status, 64);
    EXPECT_EQ(fxhost({"dance"}).status, 64);
    EXPECT_EQ(fxhost({"render", "--library"}).status, 64);
    EXPECT_EQ(fxhost(with({"params"}, with(kEffect, {"--without", "everything"}))).status, 64);
}

TEST(FxHostProgram, HoldsTheHostEditorNameWhileItRuns)
{
    // The name is one for the whole bus: a bus of our own keeps the tests beside this one out.
    testing_support::usePrivateSessionBus();
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    testing_support::TempDir dir;
    ASSERT_FALSE(platform::notify::hostEditorRunning());
    // Returns while the child is still running, which is what allows the name to be observed from
    // here.
    const pid_t child = testing_support::startChild(
        FXHOST_PROGRAM, with({"show"}, with(kEffect, {"--screenshot", dir.path().string()})));
    ASSERT_GT(child, 0);
    bool seen = false;
    // The child takes the name at a moment unknown here, so it is polled every 5 ms for up to 1000
    // tries, about 5 seconds, and the loop stops at the first sighting.
    for (int i = 0; i < 1000 && !seen; ++i) {
        seen = platform::notify::hostEditorRunning();
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Waits before checking what was seen, so the child is collected even when the name never
    // appeared, and the last check runs after its end.
    const auto status = testing_support::waitChild(child);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(status.exited && status.exitCode == 0);
    EXPECT_FALSE(platform::notify::hostEditorRunning()) << "released when it ends";
}
