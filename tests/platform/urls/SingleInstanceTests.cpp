#include <QProcess>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/urls/SingleInstance.hpp"
#include "tests/support/EventLoopWait.hpp"

using platform::urls::SingleInstance;
using testing_support::qtApplication;
using testing_support::waitUntil;

namespace {

std::string uniqueService(const std::string& what)
{
    return "com.quorinpro.test.p" + std::to_string(::getpid()) + "." + what;
}

struct LaterStart {
    bool finished = false;
    int exitCode = -1;
    std::string out;
};

// Runs a later start while this process keeps serving the bus, so that it can answer.
LaterStart startAgain(const std::string& service, const std::vector<std::string>& urls)
{
    QStringList arguments{QString::fromStdString(service)};
    for (const std::string& url : urls)
        arguments << QString::fromStdString(url);
    QProcess helper;
    helper.start(QStringLiteral(URLS_HELPER), arguments);
    LaterStart run;
    run.finished = waitUntil([&] { return helper.state() == QProcess::NotRunning; }, 15000);
    if (!run.finished) {
        helper.kill();
        helper.waitForFinished(2000);
        return run;
    }
    run.exitCode = helper.exitCode();
    run.out = helper.readAllStandardOutput().toStdString();
    return run;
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
    const LaterStart later = startAgain(service, urls);

    ASSERT_TRUE(later.finished);
    EXPECT_EQ(later.exitCode, 0);
    EXPECT_EQ(later.out, "handed-over\n");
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
    EXPECT_EQ(startAgain(service, {}).out, "running\n");
}
