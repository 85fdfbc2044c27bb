#include "platform/notify/HostEditor.hpp"
#include "tests/support/PrivateSessionBus.hpp"

#include <QCoreApplication>
#include <gtest/gtest.h>


TEST(HostEditor, ClaimingTheNameShowsTheEditorRunning)
{
    // The name is one for the whole bus: a bus of our own keeps the tests beside this one out.
    testing_support::usePrivateSessionBus();
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    EXPECT_STREQ(platform::notify::kHostEditorService, "com.quorinpro.HostEditor");
    EXPECT_FALSE(platform::notify::hostEditorRunning());
    std::string error;
    ASSERT_TRUE(platform::notify::claimHostEditorName(error)) << error;
    EXPECT_TRUE(platform::notify::hostEditorRunning());
}
