/*
 * Checks a popover widget that lists facts about one clip as title and value labels in a grid.
 * Loading the view, directly or by showing the widget, puts up the name with a placeholder and
 * starts a read in the background; the finished read replaces the rows through the event loop. The
 * tests therefore wait with the loop running before they look at facts, and read the labels back
 * through the grid. `show` with rows fills the grid directly and hides the widget's own `show`,
 * which has to be called with its class name.
 */
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "app/preview/ClipInfoController.hpp"
#include "tests/support/QtApplication.hpp"
#include "tests/support/TestMedia.hpp"

namespace {

using namespace testing_support;

// Gives null for an empty cell or one that holds something other than a label. Labels are looked
// up again for each check because a new set of rows replaces them.
QLabel* labelAt(const ClipInfoController& controller, int row, int column)
{
    QLayoutItem* item = controller.grid()->itemAtPosition(row, column);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

// The grid's rows as (title, value) pairs.
ClipMediaInfo::Rows shownRows(const ClipInfoController& controller)
{
    ClipMediaInfo::Rows rows;
    for (int row = 0; row < controller.grid()->rowCount(); ++row) {
        QLabel* title = labelAt(controller, row, 0);
        QLabel* value = labelAt(controller, row, 1);
        // A grid layout reports at least one row even when empty and doesn't shrink when items
        // leave, so rows without both labels are skipped.
        if (!title || !value)
            continue;
        rows.push_back({title->text().toStdString(), value->text().toStdString()});
    }
    return rows;
}

// A built-in chart has no path, so tests using it need no media file.
ClipRecord demoClip()
{
    ClipRecord clip;
    clip.name = "Test chart";
    clip.demo = 1;
    return clip;
}

TEST(ClipInfoController, ShowsReadingThenTheFacts)
{
    qtApplication<QApplication>();
    ClipInfoController controller(demoClip());
    EXPECT_EQ(controller.grid()->count(), 0) << "the view is built lazily";
    controller.loadView();
    EXPECT_EQ(shownRows(controller), (ClipMediaInfo::Rows{{"Name", "Test chart"}, {"", "Reading media\u2026"}}));
    // The placeholder state also has two rows, so the count alone can't tell that the read has
    // finished; the title "Source" can.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shownRows(controller).size() == 2 && labelAt(controller, 1, 0)->text() == "Source"; }));
    EXPECT_EQ(shownRows(controller), (ClipMediaInfo::Rows{{"Name", "Test chart"}, {"Source", "Built-in test chart"}}));

    const QLabel* title = labelAt(controller, 0, 0);
    const QLabel* name = labelAt(controller, 0, 1);
    const QLabel* value = labelAt(controller, 1, 1);
    EXPECT_TRUE(controller.grid()->itemAtPosition(0, 0)->alignment() & Qt::AlignRight);
    EXPECT_EQ(title->font().pixelSize(), 11);
    EXPECT_EQ(name->font().pixelSize(), 12);
    EXPECT_EQ(name->font().weight(), QFont::DemiBold);
    EXPECT_EQ(value->font().pixelSize(), 11);
    EXPECT_EQ(value->font().weight(), QFont::Normal);
    EXPECT_TRUE(value->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(controller.grid()->verticalSpacing(), 5);
    EXPECT_EQ(controller.grid()->horizontalSpacing(), 12);
    EXPECT_EQ(controller.grid()->contentsMargins(), QMargins(16, 14, 16, 14));
    EXPECT_GE(controller.preferredContentSize().width(), 320);
    EXPECT_LE(controller.preferredContentSize().width(), 460);
}

TEST(ClipInfoController, ANeverLoadedViewFreesItsGridAndRows)
{
    qtApplication<QApplication>();
    QPointer<QGridLayout> grid;
    QPointer<QLabel> name;
    {
        // The inner scope ends the controller's life while the guarded pointers stay behind. Rows
        // were shown but the view was never loaded, so the controller has to free the grid and
        // labels itself; the pointers turn null only if it did.
        ClipInfoController controller(demoClip());
        controller.show({{"Name", "Never shown"}});
        grid = controller.grid();
        name = labelAt(controller, 0, 1);
        ASSERT_TRUE(name);
    }
    EXPECT_TRUE(grid.isNull());
    EXPECT_TRUE(name.isNull());
}

TEST(ClipInfoController, ShowReplacesRowsAndTruncatesInTheMiddle)
{
    qtApplication<QApplication>();
    ClipInfoController controller(demoClip());
    controller.loadView();
    // The read must finish first, or its result could arrive later and replace the rows set by
    // this test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return labelAt(controller, 1, 0)->text() == "Source"; }));
    const std::string longPath = "/Volumes/Media/" + std::string(300, 'x') + "/end-of-path";
    controller.show({{"Name", "A"}, {"Location", longPath}, {"Codec", "H.264"}});
    // Two labels per row: three rows give 6, and the single row after them must bring the count
    // back to 2, with nothing left over.
    EXPECT_EQ(controller.grid()->count(), 6);
    controller.show({{"Name", "B"}});
    EXPECT_EQ(controller.grid()->count(), 2);
    controller.show({{"Name", "A"}, {"Location", longPath}});
    // The text is shortened to fit the label's width, so the widget needs its size and a processed
    // layout before the shown text is read.
    controller.resize(controller.preferredContentSize());
    controller.QWidget::show();
    QApplication::processEvents();
    EXPECT_LE(controller.width(), 460);
    const QString shown = labelAt(controller, 1, 1)->text();
    EXPECT_TRUE(shown.startsWith("/Volumes")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("end-of-path")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

TEST(ClipInfoController, ShowingTheViewStartsTheRead)
{
    qtApplication<QApplication>();
    ClipRecord clip;
    clip.name = "Interview";
    clip.path = testClip(TestClip::h264).string();
    ClipInfoController controller(clip);
    controller.QWidget::show();
    // The name and the placeholder fill only rows 0 and 1, so a label in row 3 means the facts
    // have arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.grid()->rowCount() > 2 && labelAt(controller, 3, 1); }));
    bool codec = false;
    for (int row = 0; row < controller.grid()->rowCount(); ++row)
        if (QLabel* title = labelAt(controller, row, 0); title && title->text() == "Codec")
            codec = labelAt(controller, row, 1)->text() == "H.264";
    EXPECT_TRUE(codec);
}

TEST(ClipInfoController, AClosedPopoverIgnoresItsFinishedRead)
{
    qtApplication<QApplication>();
    ClipRecord clip;
    clip.name = "Closed";
    clip.path = testClip(TestClip::prores).string();
    // Created on the heap so that it can be deleted right after the read was started.
    auto* controller = new ClipInfoController(clip);
    controller->loadView();
    delete controller;
    // The worker has to finish before the events are processed; otherwise its result could be
    // posted after the loop had run and the delivery would go untested. Getting through without a
    // crash is the whole check.
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents(); // delivers the finished read to nobody
    SUCCEED();
}

} // namespace
