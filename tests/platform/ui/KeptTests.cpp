/*
 * Checks a holder that deletes its widget at the end of its scope unless a parent has taken it.
 * QPointer watches from outside, since it turns null once its object is destroyed.
 */
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include "platform/ui/Kept.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using platform::ui::Kept;

TEST(Kept, DeletesAWidgetNobodyTookAndLeavesATakenOneToItsParent)
{
    testing_support::widgetApplication();
    QPointer<QLabel> loose;
    {
        Kept<QLabel> kept(new QLabel("loose"));
        loose = kept.get();
        EXPECT_EQ(kept->text(), "loose");
    }
    EXPECT_TRUE(loose.isNull()) << "deleted with its keeper";

    auto parent = std::make_unique<QWidget>();
    QPointer<QLabel> taken;
    {
        Kept<QLabel> kept(new QLabel("taken"));
        taken = kept.get();
        kept->setParent(parent.get());
    }
    EXPECT_FALSE(taken.isNull()) << "its parent owns it now";

    Kept<QLabel> outlived(new QLabel);
    outlived->setParent(parent.get());
    // The parent goes first here, so the holder must not keep a dangling pointer to delete later.
    parent.reset();
    EXPECT_EQ(outlived.get(), nullptr) << "forgotten when the parent deleted it";
}

} // namespace
