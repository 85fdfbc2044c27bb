// The Clip and Timeline effects' header and version views, on the offscreen platform.

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "core/link/LinkFolder.hpp"
#include "plugin/EffectParameterIDs.hpp"
#include "plugin/QuorinHeaderView.hpp"
#include "plugin/QuorinVersionView.hpp"
#include "tests/plugin/ServiceTestSupport.hpp"
#include "tests/support/QtApplication.hpp"

namespace {

using namespace service_tests;

// The views are made both through an effect's customParameterViewHost and directly, then measured
// and read without a visible screen. childText finds a label by its object name and returns an
// empty string if there is none, so a missing label fails a comparison instead of crashing. The
// version view's badge depends on a notice file that is read on refresh, and its timer runs only
// while the view is shown.
QString childText(const QWidget& view, const char* name)
{
    const auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

TEST(HeaderVersionViews, TheEffectsMakeTheirHeaderWithTheirKind)
{
    // Widgets need a QApplication, so these tests ask for that type by name.
    testing_support::qtApplication<QApplication>();
    for (const auto& [effect, kind] :
         {std::pair{"MirandelEditorPlugIn", "for Clip"}, std::pair{"MirandelTimelinePlugIn", "for Timeline"}}) {
        const auto made = makeEffect(effect);
        ASSERT_NE(made->effect().customParameterViewHost(), nullptr) << effect;
        // The test owns the returned view and must delete it. The effect is declared earlier and
        // so outlives its views.
        std::unique_ptr<QWidget> header(
            made->effect().customParameterViewHost()->createViewForParameterID(EffectParameterIDs::kHeader));
        // The cast gives null for a missing view as well as for one of another type. It is
        // asserted because the next lines use the view.
        ASSERT_NE(dynamic_cast<QuorinHeaderView*>(header.get()), nullptr) << effect;
        EXPECT_EQ(header->size(), QSize(320, 84));
        EXPECT_EQ(childText(*header, "kind"), QString::fromLatin1(kind));
        std::unique_ptr<QWidget> version(
            made->effect().customParameterViewHost()->createViewForParameterID(EffectParameterIDs::kVersion));
        EXPECT_NE(dynamic_cast<QuorinVersionView*>(version.get()), nullptr) << effect;
    }
}

TEST(HeaderVersionViews, TheBundledLogoIsShownThirtyPixelsHighInProportion)
{
    testing_support::qtApplication<QApplication>();
    const QuorinHeaderView header(QStringLiteral("Clip"));
    const auto* logo = header.findChild<QLabel*>(QStringLiteral("logo"));
    ASSERT_NE(logo, nullptr) << "the resources hold Logo.svg";
    EXPECT_EQ(logo->height(), 30);
    EXPECT_EQ(logo->x(), 16);
    // Counted from the top, as Qt does: the view is 84 high, and a logo of 30 whose lower edge
    // lies 46 above the bottom starts at 8.
    EXPECT_EQ(logo->y(), 84 - 46 - 30);
    // The text title must not appear beside the logo.
    EXPECT_EQ(header.findChild<QLabel*>(QStringLiteral("title")), nullptr);
}

// The frames are pixels; texts sized in points at the screen's 96 dpi would outgrow them.
TEST(HeaderVersionViews, TheirTextsFitTheirFrames)
{
    testing_support::qtApplication<QApplication>();
    const QuorinHeaderView header(QStringLiteral("Timeline"));
    const auto* kind = header.findChild<QLabel*>(QStringLiteral("kind"));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->text(), QStringLiteral("for Timeline"));
    EXPECT_LE(kind->fontMetrics().height(), kind->height());
    EXPECT_LE(kind->fontMetrics().horizontalAdvance(kind->text()), kind->width());
    const QuorinVersionView version(QStringLiteral("1.0"));
    EXPECT_EQ(version.versionLabel()->font().pixelSize(), 11);
    // QRect::bottom() is the last row inside the rectangle, so a label that just fits ends at
    // height - 1.
    EXPECT_LE(version.versionLabel()->geometry().bottom(), version.height() - 1);
}

TEST(HeaderVersionViews, VersionTextStartsUpperCaseAndFallsBackToAQuestionMark)
{
    testing_support::qtApplication<QApplication>();
    const std::pair<const char*, const char*> cases[] = {
        {"beta 2", "Version: Beta 2"}, {"1.0", "Version: 1.0"}, {"", "Version: ?"}};
    // Only a leading letter changes: "beta 2" becomes "Beta 2", while "1.0" stays as it is.
    for (const auto& [given, shown] : cases) {
        const QuorinVersionView view(QString::fromLatin1(given));
        EXPECT_EQ(view.versionLabel()->text(), QString::fromLatin1(shown));
        EXPECT_EQ(view.versionLabel()->x(), 21);
    }
}

TEST(HeaderVersionViews, TheBadgeFollowsTheUpdateNoticeWhileShown)
{
    testing_support::qtApplication<QApplication>();
    // A notice left in the link folder would show the badge from the start. Removing a file that
    // does not exist is no error.
    std::filesystem::remove(FinalCutLink::updateAvailableURL());
    QuorinVersionView view(QStringLiteral("1.0"));
    // isHidden looks at the badge's own state; isVisible would be false anyway while the view is
    // not shown.
    EXPECT_TRUE(view.cloud()->isHidden());
    EXPECT_FALSE(view.timer().isActive());
    EXPECT_EQ(view.cloud()->toolTip(),
              QStringLiteral("A new version of Quorin Pro is available: click to see what's new and install it"));
    // QRect::right() is the last column inside, hence the 1 before the gap of 8. A label at 21
    // that is 60 wide has its right at 80 and puts the badge at 89.
    EXPECT_EQ(view.cloud()->x(), view.versionLabel()->geometry().right() + 1 + 8);

    view.show();
    EXPECT_TRUE(view.timer().isActive());
    EXPECT_EQ(view.timer().interval(), QuorinVersionView::kRefreshMilliseconds);
    std::filesystem::create_directories(FinalCutLink::updateAvailableURL().parent_path());
    std::ofstream(FinalCutLink::updateAvailableURL()) << "2.0";
    EXPECT_TRUE(view.cloud()->isHidden()) << "only the next refresh shows it";
    // Called directly instead of waiting for the timer, which cannot fire here because the test
    // runs no event loop.
    view.refresh();
    EXPECT_FALSE(view.cloud()->isHidden());
    std::filesystem::remove(FinalCutLink::updateAvailableURL());
    view.refresh();
    EXPECT_TRUE(view.cloud()->isHidden());

    view.hide();
    EXPECT_FALSE(view.timer().isActive());
}

} // namespace
