#pragma once
// A controller with its menu and main window made and shown, under a configuration folder of its
// own, and a one-colour source picture for the selected clip.

#include <QApplication>
#include <QImage>
#include <memory>

#include <gtest/gtest.h>

#include "app/shell/App.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WidgetApplication.hpp"

struct ShownControllerTest : testing::Test {
    testing_support::TempDir config;
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    std::unique_ptr<AppDelegate> app;

    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
        testing_support::widgetApplication();
        app = std::make_unique<AppDelegate>();
        app->makeMenu();
        app->makeMainWindow();
        app->window->resize(1600, 1000);
        app->window->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        app.reset();
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }

    void showPicture(QColor colour)
    {
        QImage image(320, 180, QImage::Format_RGBA8888);
        image.fill(colour);
        app->source = image;
        app->sourceID = app->project.clips.at(std::size_t(app->current())).id;
    }

    QPointF playerCentre() const { return QPointF(app->imageView->width() / 2.0, app->imageView->height() / 2.0); }
};
