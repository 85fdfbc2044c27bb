// The host's inspector window: each custom view at the frame it was made with.

#include <QApplication>
#include <QWidget>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/QtApplication.hpp"
#include "tests/tools/fxhost/TestEffectFixture.hpp"
#include "tools/fxhost/HostWindows.hpp"

using namespace fxhost;

namespace {

// Views are found by object name, "CustomView" and the parameter id. When there is none the result
// is an invalid size, which equals no expected size, so the test fails without following a null
// pointer.
QSize shownSize(QWidget& inspector, int parameterID)
{
    const auto* view = inspector.findChild<QWidget*>(QStringLiteral("CustomView%1").arg(parameterID));
    return view ? view->size() : QSize();
}

} // namespace

TEST(HostInspector, TheServicesHeaderAndVersionViewsKeepTheirFrames)
{
    // Qt needs an application object before the first widget is made.
    testing_support::qtApplication<QApplication>();
    const ServiceLibrary service(QUORIN_SERVICE_LIBRARY);
    // Both effects use the same ids for these views, 43 and 44, so one set of checks covers them.
    for (const char* effect : {"Quorin Pro", "Quorin Pro Timeline"}) {
        EffectInstance instance(service.effect(effect), {});
        instance.addedToDocument();
        // Declared after the instance, so it is destroyed first: the views go before the effect
        // that made them, and the effect before the library that holds its code.
        const std::unique_ptr<QWidget> inspector(makeInspector(instance));
        inspector->show();
        EXPECT_EQ(shownSize(*inspector, 43), QSize(320, 84)) << effect;
        EXPECT_EQ(shownSize(*inspector, 44), QSize(320, 26)) << effect;
        // A wider window widens the views; their heights stay.
        inspector->resize(inspector->width() + 100, inspector->height() + 100);
        // The layout answers the resize through events, so these are handled before the sizes are
        // read again.
        QApplication::processEvents();
        EXPECT_GT(shownSize(*inspector, 43).width(), 320) << effect;
        EXPECT_EQ(shownSize(*inspector, 43).height(), 84) << effect;
        EXPECT_EQ(shownSize(*inspector, 44).height(), 26) << effect;
    }
}

TEST(HostInspector, AViewMadeWithoutAFrameTakesItsOwnHints)
{
    testing_support::qtApplication<QApplication>();
    const auto instance = test_effect::makeInstance();
    const std::unique_ptr<QWidget> inspector(makeInspector(*instance));
    inspector->show();
    const auto* swatch = inspector->findChild<QWidget*>(QStringLiteral("CustomView%1").arg(test_effect::kSwatch));
    ASSERT_NE(swatch, nullptr);
    // The expected height is the larger of the label's own hint and the minimum of 24 that the
    // effect gives it.
    EXPECT_EQ(swatch->height(), swatch->sizeHint().expandedTo(swatch->minimumSize()).height())
        << "not the size of a window it never was";
}
