#include "platform/notify/HostEditor.hpp"

#include <QCoreApplication>
#include <gtest/gtest.h>


// Needs the session bus the suite runs inside.
TEST(HostEditor, ClaimingTheNameShowsTheEditorRunning)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    EXPECT_STREQ(platform::notify::kHostEditorService, "com.quorinpro.HostEditor");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    EXPECT_FALSE(platform::notify::hostEditorRunning());
    std::string error;
    ASSERT_TRUE(platform::notify::claimHostEditorName(error)) << error;
    EXPECT_TRUE(platform::notify::hostEditorRunning());
}
