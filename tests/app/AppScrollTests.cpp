// A scroll over a pop-up or a slider of the window that the user has not clicked edits nothing:
// values change only when the user picks, drags or types.

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/app/ShownControllerTest.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/Scrolls.hpp"

namespace {

struct Control {
    const char* name;
    QWidget* (*widget)(AppDelegate&);
};

const Control kControls[] = {
    {"the input gamma of the inspector", [](AppDelegate& app) -> QWidget* { return app.gamma.get(); }},
    {"the Lift master of the grading tabs",
     [](AppDelegate& app) -> QWidget* { return app.primariesPanel->masters()[0]; }},
    {"the scope menu", [](AppDelegate& app) -> QWidget* { return app.scopeMenu.get(); }},
    {"the trace brightness", [](AppDelegate& app) -> QWidget* { return app.waveformBrightness.get(); }},
};

struct AppScrollTest : ShownControllerTest {
    void SetUp() override
    {
        ShownControllerTest::SetUp();
        ClipRecord& clip = app->project.clips.at(std::size_t(app->current()));
        clip.grade =
            builders::graded({builders::flow({Flow::input}, builders::withTransform(builders::cameraInput()))});
        app->select(clip.id);
        // The transform flow's card: the Settings tab shows its pop-ups.
        app->selectFlow(0);
        QApplication::processEvents();
    }

    // What the control shows.
    static QString shown(QWidget* control)
    {
        if (auto* popup = qobject_cast<QComboBox*>(control))
            return popup->currentText();
        return QString::number(static_cast<QAbstractSlider*>(control)->value());
    }
};

TEST_F(AppScrollTest, AScrollOverAControlWithoutTheFocusEditsNothing)
{
    for (const Control& control : kControls) {
        QWidget* widget = control.widget(*app);
        ASSERT_TRUE(widget->isVisible()) << control.name;
        const Grade grade = app->project.clips.at(std::size_t(app->current())).grade;
        const QString before = shown(widget);
        for (const int notches : {-1, 1, 1})
            testing_support::scrollOver(widget, notches);
        EXPECT_EQ(shown(widget), before) << control.name;
        EXPECT_FALSE(widget->hasFocus()) << control.name;
        EXPECT_EQ(app->project.clips.at(std::size_t(app->current())).grade, grade) << control.name;
        EXPECT_EQ(app->activeScopeModes.size(), 1u) << control.name;
    }
}

} // namespace
