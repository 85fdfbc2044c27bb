/*
 * Checks that log lines go to the one sink in force at the moment, whatever thread they come from.
 * A LogCapture puts itself in as that sink and hands back to the one before when it ends, so
 * captures nest and must end in reverse order.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/Log.hpp"
#include "tests/support/LogCapture.hpp"

namespace {

using platform::system::LogLevel;
using testing_support::LogCapture;

TEST(Log, ARoutedSinkGetsEveryLineWithItsLevelUntilTheCaptureEnds)
{
    LogCapture outer;
    {
        LogCapture inner;
        platform::system::log(LogLevel::error, "kernel did not compile");
        // Without a level a line counts as info.
        platform::system::log("started");
        EXPECT_EQ(
            inner.lines(),
            (std::vector<LogCapture::Line>{{LogLevel::error, "kernel did not compile"}, {LogLevel::info, "started"}}));
    }
    platform::system::log(LogLevel::warning, "after");
    // The outer capture holds nothing of what the inner one took: lines go to one sink and are not
    // passed on.
    EXPECT_EQ(outer.lines(), (std::vector<LogCapture::Line>{{LogLevel::warning, "after"}}));
}

TEST(Log, ASinkMayReplaceItselfWhileCalled)
{
    LogCapture capture;
    std::vector<std::string> once;
    platform::system::LogSink previous;
    // The lambda reads "previous" by reference, which is filled once setLogSink returns; no line
    // may be logged before that.
    previous = platform::system::setLogSink([&](LogLevel, std::string_view line) {
        once.emplace_back(line);
        // The sink is replaced while its own call is still running. A logger that held a plain
        // mutex during the call would deadlock here.
        platform::system::setLogSink(previous);
    });
    platform::system::log("first");
    platform::system::log("second");
    EXPECT_EQ(once, std::vector<std::string>{"first"});
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"second"});
}

TEST(Log, LinesFromManyThreadsAllArrive)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                platform::system::log(std::to_string(t) + ":" + std::to_string(i));
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> texts = capture.texts();
    ASSERT_EQ(texts.size(), size_t(kThreads * kLines));
    // Holds the next line number expected of each thread. Lines of different threads may mix
    // freely, but "3:7" must come after "3:6".
    std::vector<int> next(kThreads, 0);
    for (const std::string& text : texts) {
        const int t = std::stoi(text.substr(0, text.find(':')));
        EXPECT_EQ(text, std::to_string(t) + ":" + std::to_string(next[size_t(t)]++))
            << "a thread's lines keep their order";
    }
}

} // namespace
