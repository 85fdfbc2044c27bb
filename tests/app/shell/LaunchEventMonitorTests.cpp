/*
 * Drives the launch event monitor with synthetic key and mouse events and records what it asks its
 * host to do. The fixture is both the test and the host: it owns the windows, counts the requests
 * and holds the pan state, which the monitor changes through references. As a filter on the
 * application, the monitor sees an event before the widget does and may swallow it. The tests
 * therefore check both sides, the host's counters and whether the widget still got its click or
 * its text.
 */
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/shell/LaunchEventMonitor.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

std::optional<Qt::CursorShape> cursorOnTop()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

// A main window with the flow canvas (holding its focusable document), a text field and a player
// button, and a detached video window.
struct LaunchEventMonitorTest : testing::Test, LaunchEventMonitor::Host {
    // Before the widgets below.
    QApplication& application = testing_support::widgetApplication();
    QWidget main;
    QWidget video;
    QWidget* canvasView = new QWidget(&main);
    QWidget* document = new QWidget(canvasView);
    QLineEdit* field = new QLineEdit(&main);
    QPushButton* player = new QPushButton(&main);
    bool panningFlow = false;
    std::optional<QPointF> panAnchor;
    bool pointerOver = false;
    int toggles = 0;
    int deletes = 0;
    std::vector<QPointF> pans;
    // Declared last and so destroyed first, while the widgets and the state it refers to still
    // exist.
    std::unique_ptr<LaunchEventMonitor> monitor;

    void SetUp() override
    {
        main.resize(600, 400);
        // The canvas takes the right half, x from 300 to 599, clear of the button and the field.
        // Its offset shows up in the pan test.
        canvasView->setGeometry(300, 0, 300, 300);
        document->setGeometry(0, 0, 300, 300);
        document->setFocusPolicy(Qt::ClickFocus);
        field->setGeometry(0, 320, 200, 24);
        player->setGeometry(0, 0, 100, 100);
        main.show();
        video.show();
        monitor = std::make_unique<LaunchEventMonitor>(panningFlow, panAnchor, *this, nullptr);
        qApp->installEventFilter(monitor.get());
    }

    QWidget* mainWindow() override { return &main; }
    QWidget* videoWindow() override { return &video; }
    QWidget* canvas() override { return canvasView; }
    QWidget* flowDocument() override { return document; }
    bool pointerOverCanvas() override { return pointerOver; }
    void togglePlayback() override { ++toggles; }
    void pan(QPointF delta) override { pans.push_back(delta); }
    void deleteSelectedFlows() override { ++deletes; }

    void TearDown() override
    {
        // The override cursors are shared by the whole application. The monitor gives up its own
        // first; anything left on the stack would otherwise reach the next test.
        monitor->endPan();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
};

} // namespace

TEST_F(LaunchEventMonitorTest, SpacePlaysAndStopsOnlyWithoutCommandKeys)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int toggles;
    };
    for (const Case& c : {Case{Qt::NoModifier, 1}, Case{Qt::KeypadModifier, 1}, Case{Qt::ShiftModifier, 0},
                          Case{Qt::ControlModifier, 0}, Case{Qt::AltModifier, 0}, Case{Qt::MetaModifier, 0}}) {
        toggles = 0;
        QTest::keyClick(player, Qt::Key_Space, c.modifiers);
        EXPECT_EQ(toggles, c.toggles) << c.modifiers;
    }
    // Holding Space: the repeats are consumed without effect.
    toggles = 0;
    QTest::keyPress(player, Qt::Key_Space);
    for (int repeat = 0; repeat < 3; ++repeat) {
        // The last argument marks the event as an automatic repeat. Both sendEvent's result and
        // the accepted flag must show that it was taken.
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
        EXPECT_TRUE(QApplication::sendEvent(player, &again) && again.isAccepted());
    }
    QTest::keyRelease(player, Qt::Key_Space);
    EXPECT_EQ(toggles, 1);
    // The video window plays even while the pointer is over the main window's canvas.
    pointerOver = true;
    QTest::keyClick(&video, Qt::Key_Space);
    EXPECT_EQ(toggles, 2);
    EXPECT_FALSE(panningFlow);
}

TEST_F(LaunchEventMonitorTest, SpaceTypedIntoAFieldIsAKeystroke)
{
    field->setFocus();
    // QWidget::focusWidget reports the focus within this window even when the window isn't active,
    // so the check doesn't depend on the window system.
    ASSERT_EQ(main.focusWidget(), field);
    QTest::keyClicks(field, "a b");
    EXPECT_EQ(field->text(), "a b");
    EXPECT_EQ(toggles, 0);
}

TEST_F(LaunchEventMonitorTest, SpaceThatPlaysDoesNotReachTheFocusedControl)
{
    // A focused button turns Space into a click, so a count of zero shows that the keystroke
    // stopped at the monitor.
    int clicks = 0;
    QObject::connect(player, &QPushButton::clicked, [&] { ++clicks; });
    QTest::keyClick(player, Qt::Key_Space);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(LaunchEventMonitorTest, SpaceOverTheCanvasPansWithTheMouseAndPopsEveryCursor)
{
    pointerOver = true;
    QTest::keyPress(player, Qt::Key_Space);
    EXPECT_TRUE(panningFlow);
    EXPECT_EQ(cursorOnTop(), Qt::OpenHandCursor);
    EXPECT_EQ(toggles, 0);

    int clicks = 0;
    QObject::connect(player, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mousePress(player, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(panAnchor, QPointF(10, 10));
    EXPECT_EQ(cursorOnTop(), Qt::ClosedHandCursor);
    // Canvas point (20, 50) is window point (320, 50), and the press was at (10, 10), which gives
    // (310, 40). The next move goes to (325, 45) and is measured from the previous point: (5, -5).
    QTest::mouseMove(canvasView, QPoint(20, 50));
    QTest::mouseMove(canvasView, QPoint(25, 45));
    ASSERT_EQ(pans.size(), 2u);
    EXPECT_EQ(pans[0], QPointF(320 - 10, 50 - 10)) << "movements in window points";
    EXPECT_EQ(pans[1], QPointF(5, -5));
    QTest::mouseRelease(player, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(panAnchor);
    EXPECT_EQ(cursorOnTop(), Qt::OpenHandCursor);
    EXPECT_EQ(clicks, 0) << "no view sees the mouse during a pan";

    // Space released while the mouse is still down: both cursors go.
    QTest::mousePress(player, Qt::LeftButton, {}, QPoint(10, 10));
    // Two cursors are stacked here, the open hand from Space and the closed one from the mouse
    // button. One key release must end the pan and pop both.
    QTest::keyRelease(player, Qt::Key_Space);
    EXPECT_FALSE(panningFlow);
    EXPECT_FALSE(panAnchor);
    EXPECT_EQ(cursorOnTop(), std::nullopt);
    QTest::mouseRelease(player, Qt::LeftButton, {}, QPoint(10, 10));
}

TEST_F(LaunchEventMonitorTest, DeleteActsOnlyWhileTheFlowPanelHasTheFocus)
{
    QTest::keyClick(player, Qt::Key_Backspace);
    EXPECT_EQ(deletes, 0);
    document->setFocus();
    ASSERT_EQ(main.focusWidget(), document);
    QTest::keyClick(document, Qt::Key_Backspace);
    QTest::keyClick(document, Qt::Key_Delete);
    EXPECT_EQ(deletes, 2);
    QTest::keyClick(document, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(deletes, 2) << "the menu's Delete Flow has the Command key";
    field->setFocus();
    // Typing a letter and deleting it shows that the field keeps its own Backspace.
    QTest::keyClick(field, Qt::Key_A);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(deletes, 2);
    EXPECT_EQ(field->text(), "");
}

TEST_F(LaunchEventMonitorTest, AClickOutsideTheCanvasTakesTheFocusFromTheFlowPanel)
{
    document->setFocus();
    QTest::mouseClick(document, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(main.focusWidget(), document) << "inside the canvas";
    // The rule works per window: a click in the video window leaves the main window's focus alone.
    QTest::mouseClick(&video, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(main.focusWidget(), document) << "another window";
    int clicks = 0;
    QObject::connect(player, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(player, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_NE(main.focusWidget(), document);
    EXPECT_EQ(clicks, 1) << "the click still does its work";
}
