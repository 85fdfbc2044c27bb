/*
 * Checks that a second start passes its URLs to the instance already running, and that the name is
 * freed when that instance ends. The first instance lives in this process and the later ones are
 * child processes that print which role they got. Both sides talk over the bus, so this process
 * has to keep its event loop turning while a child runs.
 */
#include <QCoreApplication>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/urls/SingleInstance.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/EventLoopWait.hpp"

using platform::urls::SingleInstance;
using testing_support::qtApplication;
using testing_support::waitUntil;

namespace {

// The process id keeps parallel test runs apart, and the `p` before it is needed because a part of
// a bus name may not begin with a digit.
std::string uniqueService(const std::string& what)
{
    return "com.quorinpro.test.p" + std::to_string(::getpid()) + "." + what;
}

// Runs a later start while this process keeps serving the bus, so that it can answer.
testing_support::ChildOutput startAgain(const std::string& service, const std::vector<std::string>& urls)
{
    std::vector<std::string> arguments{service};
    arguments.insert(arguments.end(), urls.begin(), urls.end());
    return testing_support::collectChild(URLS_HELPER, arguments, {}, std::chrono::seconds(15),
                                         [] { QCoreApplication::processEvents(); });
}

} // namespace

TEST(SingleInstance, ALaterStartHandsItsUrlsToTheRunningOne)
{
    qtApplication();
    const std::string service = uniqueService("handover");
    std::vector<std::string> received;
    SingleInstance running(service);
    ASSERT_EQ(running.start({}, [&](const std::string& url) { received.push_back(url); }),
              SingleInstance::Start::running);

    const std::vector<std::string> urls{
        "quorinpro://editor?instance=0b6e3a1c-6f7d-4b5e-9a2f-3c4d5e6f7a8b",
        "quorinpro://import?name=Caf%C3%A9%20%26%20Bar",
    };
    const testing_support::ChildOutput later = startAgain(service, urls);

    ASSERT_TRUE(later.finished);
    EXPECT_EQ(later.status.exitCode, 0);
    EXPECT_EQ(later.out, "handed-over\n");
    // The last URL may still be in the queue when the child has ended, so the loop runs until all
    // have come. The comparison then checks their order and that the percent escapes are
    // unchanged.
    ASSERT_TRUE(waitUntil([&] { return received.size() == urls.size(); }));
    EXPECT_EQ(received, urls);
}

TEST(SingleInstance, TheNameIsFreeAgainOnceTheRunningInstanceEnds)
{
    qtApplication();
    const std::string service = uniqueService("release");
    {
        SingleInstance running(service);
        ASSERT_EQ(running.start({}, {}), SingleInstance::Start::running);
        EXPECT_EQ(startAgain(service, {}).out, "handed-over\n");
    }
    // With the first instance destroyed, the child takes the name and becomes the running one
    // itself.
    EXPECT_EQ(startAgain(service, {}).out, "running\n");
}
