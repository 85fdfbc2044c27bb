// The main window as the application draws it at its default size, made in the application's own
// order (the dark look, then the controller and its views), sampled in its picture: the Primaries
// fields' digits against their fields, the inspector's buttons and False Color fields inside the
// column with its scroll bar shown, and the player's tool bar at its narrowest.

#include <QApplication>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <algorithm>

#include <gtest/gtest.h>

#include "app/shell/App.hpp"
#include "app/shell/AppEntry.hpp"
#include "app/shell/PanelLayout.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

// The fields' background, calibrated white 0.045, and how much brighter their digits are at least.
constexpr int kFieldWhite = 11;
// White 0.045 of 255 is about 11, so a number counts as shown only when some pixel of it is
// brighter than 11 + 100 = 111.
constexpr int kDigitsAbove = 100;

// The largest channel rather than an average, so a coloured digit counts as bright as a white one
// of the same strength.
int brightness(const QColor& c) { return std::max({c.red(), c.green(), c.blue()}); }

// QRect's right and bottom are the last pixels inside it, hence the inclusive loops. An empty
// region yields 0, which fails a check for digits but passes a check for dark sides.
int brightest(const QImage& picture, const QRect& region)
{
    int most = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            most = std::max(most, brightness(picture.pixelColor(x, y)));
    return most;
}

// Gives each test its own configuration folder and its own controller with a shown main window, so
// nothing a test changes in the project or the layout reaches the next one.
struct WindowPicture : testing::Test {
    testing_support::TempDir config;
    // Read while the fixture is constructed, before SetUp points the variable at the temporary
    // folder.
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    std::unique_ptr<AppDelegate> app;

    void SetUp() override
    {
        // Has to come before the controller is made, so that whatever looks up the configuration
        // folder from then on finds the temporary one.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
        QApplication& application = testing_support::widgetApplication();
        // A fresh application's light look: only the order of the start may turn it dark in time.
        QApplication::setPalette(application.style()->standardPalette());
        app = Mirandel::makeController();
        app->makeMenu();
        app->makeMainWindow();
        app->window->show();
        // Geometry and pixels mean nothing until the window is on screen. A fatal failure here
        // skips the test's body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window.get()));
        // Keeps the event loop turning for 50 ms, so that pending layouts and repaints are done
        // before the size is checked.
        QTest::qWait(50);
        // The tests' limits are meant for this size; on a screen that forces another one they stop
        // here instead of failing further on for an unclear reason.
        ASSERT_EQ(content()->size(), QSize(1440, 900));
    }

    void TearDown() override
    {
        // The controller goes first, while the variable still names the temporary folder, so its
        // destruction cannot touch the user's own configuration through it.
        app.reset();
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }

    QWidget* content() const { return app->window->centralWidget(); }
    // A view's rectangle in the central widget's coordinates. The tests use it directly as pixel
    // positions in picture(), which holds only while the picture has the same origin and one pixel
    // per point.
    QRect in(const QWidget* view) const { return {view->mapTo(content(), QPoint(0, 0)), view->size()}; }

    // The picture the window-picture hook writes.
    QImage picture() const
    {
        // Lets a scroll or a layout change made just before the call take effect before the window
        // is drawn.
        QApplication::processEvents();
        const testing_support::TempDir folder;
        const std::string path = (folder.path() / "window.png").string();
        app->capture(path);
        // The file is read in full here, before the folder is removed on return. RGB32 has no
        // transparency, so the colour channels can be compared as they are.
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }

    // Digits brighter than the field, and none touching its sides: the whole number shows.
    static void expectWholeDigits(const QImage& picture, const QRect& field, const std::string& name)
    {
        // Two pixels are left out on every side, so a bright frame cannot pass for a digit.
        EXPECT_GT(brightest(picture, field.adjusted(2, 2, -2, -2)), kFieldWhite + kDigitsAbove) << name;
        // Two strips, each two pixels wide, at the field's left and right edges; three pixels are
        // left out above and below to keep clear of the corners. Anything at 11 + 40 = 51 or
        // brighter there means the text is cut off or touches the side.
        for (const QRect side : {QRect(field.left(), field.top() + 3, 2, field.height() - 6),
                                 QRect(field.right() - 1, field.top() + 3, 2, field.height() - 6)})
            EXPECT_LT(brightest(picture, side), kFieldWhite + 40) << name << ": the text runs to the field's side";
    }
};

TEST_F(WindowPicture, PrimariesFieldsShowWholeDigitsAndStandUnderTheirWheels)
{
    // One picture serves every field below, as nothing changes until the log wheels are switched
    // on.
    const QImage shown = picture();
    PrimariesPanel& panel = *app->primariesPanel;
    for (const char* name : {"Contrast", "Mid/Detail", "Pivot", "Saturation", "Temp", "Tint", "Shadows", "Highlights"})
        expectWholeDigits(shown, in(panel.top(name)), name);
    for (std::size_t k = 0; k < panel.fields().size(); ++k) {
        const QRect wheel = in(panel.wheelViews()[k]);
        EXPECT_GE(wheel.width(), 100) << k;
        for (ScrubField* field : panel.fields()[k]) {
            // A hidden field has no pixels of its own in the picture, so sampling its rectangle
            // would read whatever lies there instead.
            if (field->isHidden())
                continue;
            const std::string name = panel.titles()[k]->text().toStdString() + " " + field->accessibilityLabel().toStdString();
            expectWholeDigits(shown, in(field), name);
            // QRect::bottom() is the wheel's last row, so + 1 is the first row below it and + 8
            // the gap: a wheel ending at row 199 needs its fields at 208 or lower.
            EXPECT_GE(in(field).top(), wheel.bottom() + 1 + 8) << name << ": clear of the wheel";
        }
        EXPECT_GT(in(panel.masters()[k]).top(), in(panel.fields()[k][1]).bottom()) << k;
    }
    // The log wheels stand where the primary wheels stood.
    std::vector<QRect> primary;
    // Taken before the switch, since the same accessor is read again afterwards for the
    // comparison.
    for (const WheelView* wheel : panel.wheelViews())
        primary.push_back(in(wheel));
    panel.setLogMode(true);
    QApplication::processEvents();
    for (std::size_t k = 0; k < primary.size(); ++k)
        EXPECT_EQ(in(panel.wheelViews()[k]), primary[k]) << k;
}

TEST_F(WindowPicture, TheInspectorsSettingsFitItsColumnWithTheScrollBarShown)
{
    Flow flow;
    flow.tools = {Flow::falseColor};
    flow.settings.falseColor = FalseColorSettings();
    // Written straight into the project, past the application's own editing, so the views have to
    // be brought up to date by the calls that follow before the inspector is measured.
    app->project.clips[std::size_t(app->current())].grade.flows = std::vector<Flow>{flow};
    app->selectedFlow = 0;
    app->refreshFlow(true);
    app->showSections();
    app->syncControls();
    app->showInspectorTab(1);
    QApplication::processEvents();

    auto* scroll = qobject_cast<QScrollArea*>(app->sidebar.get());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->width(), int(panels::sidebarMinimum));
    // The bar takes its width from the viewport. Without it the column would be wider and the
    // checks below would not cover the tight case.
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
    QWidget* viewport = scroll->viewport();
    const QRect column = in(viewport);
    EXPECT_EQ(scroll->widget()->width(), viewport->width()) << "nothing wider than the column";
    // A view whose horizontal policy is Ignored accepts any width from its layout, so being
    // narrower than its hint is no fault there and it is passed over.
    for (const QWidget* view : scroll->widget()->findChildren<QWidget*>()) {
        if (!view->isVisibleTo(scroll->widget()) || view->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
            continue;
        // As in Qt's layouts, a minimum width set by hand takes precedence over the one the widget
        // suggests.
        const int least = view->minimumWidth() > 0 ? view->minimumWidth() : view->minimumSizeHint().width();
        EXPECT_GE(view->width(), least) << view->metaObject()->className() << " "
                                        << view->accessibleName().toStdString() << " is squeezed";
    }

    // Scrolled to the top before the picture is taken, so that the three buttons are in view when
    // their pixels are sampled.
    scroll->verticalScrollBar()->setValue(0);
    const QImage top = picture();
    for (const QPushButton* button : {app->enableFlowButton.get(), app->resetFlowButton.get(),
                                      app->deleteFlowButton.get()}) {
        const QRect drawn = in(button);
        EXPECT_TRUE(column.contains(drawn)) << button->accessibleName().toStdString();
        EXPECT_GT(brightest(top, drawn), 60) << button->accessibleName().toStdString() << ": its symbol shows";
    }
    // With no fields the loop below would pass without checking anything.
    ASSERT_FALSE(app->falseColorFields.empty());
    for (const QPointer<ScrubField>& field : app->falseColorFields) {
        // Scrolling moves the field, so its rectangle and the picture are both taken anew after
        // it, once per field.
        scroll->ensureWidgetVisible(field, 0, 20);
        const QRect drawn = in(field);
        EXPECT_GE(drawn.left(), column.left());
        EXPECT_LE(drawn.right(), column.right()) << field->accessibleName().toStdString();
        expectWholeDigits(picture(), drawn, field->toolTip().toStdString());
    }
}

TEST_F(WindowPicture, ThePlayersToolBarKeepsWholeTitlesAtItsNarrowest)
{
    QWidget* toolBar = app->zoomMenu->parentWidget();
    ASSERT_NE(toolBar, nullptr);
    // Checks the tool bar's direct children that are still shown: each as wide as it asks to be
    // and inside the bar. Hidden ones are skipped, since giving way by hiding is allowed; which
    // ones may not hide is checked separately at the end.
    const auto whole = [&](const char* where) {
        for (const QWidget* view : toolBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (view->isHidden())
                continue;
            EXPECT_GE(view->width(), std::max(view->sizeHint().width(), view->minimumWidth()))
                << where << ": " << view->metaObject()->className() << " " << view->accessibleName().toStdString();
            EXPECT_TRUE(toolBar->rect().contains(view->geometry())) << where;
        }
    };
    whole("default width");
    const QList<QLabel*> titles = toolBar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    // Exactly one label is expected, so the check below is certain to look at the title.
    ASSERT_EQ(titles.size(), 1);
    EXPECT_FALSE(titles.front()->isHidden()) << "room for the title at the default width";

    // The widest it gets: the legend shown and a zoom title of four characters.
    app->legendButton->show();
    app->player()->setSourcePixels(QSizeF(960, 540));
    app->chooseZoom(200);
    ASSERT_EQ(app->zoomMenu->text(), "200%");
    // The divider is kept as a share of the panel's width, so the narrowest player is its minimum
    // divided by that width: 240 in a panel of 960 would be 0.25.
    app->flowDividerShare = panels::playerMinimum / app->previewPanel->width();
    app->placeDivider();
    // Moving the divider can post further layout requests while the first ones are handled; the
    // second pass takes care of those.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_LE(app->previewPanel->dividerPosition(), int(panels::playerMinimum) + 1);
    whole("240 points");
    // The check above ignores hidden views, so a control that wrongly gave way would go unnoticed
    // without this list. The casts give the different widget classes one pointer type for the
    // loop.
    for (QWidget* stays : {static_cast<QWidget*>(app->zoomMenu.get()), static_cast<QWidget*>(app->bypass.get()),
                           static_cast<QWidget*>(app->playerHighlight.get()),
                           static_cast<QWidget*>(app->playerInvert.get()),
                           static_cast<QWidget*>(app->legendButton.get())})
        EXPECT_FALSE(stays->isHidden()) << stays->accessibleName().toStdString();
}

} // namespace
