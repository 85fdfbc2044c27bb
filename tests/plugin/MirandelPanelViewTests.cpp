// The filter's own panel in a host window: how it is opened, its popups, sliders, reset, and the
// wheels' drag, double click, refusal and accessibility.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include "plugin/EffectParameterIDs.hpp"
#include "plugin/MirandelCatalog.hpp"
#include "plugin/MirandelOpenEditor.hpp"
#include "plugin/MirandelPanelView.hpp"
#include "plugin/MirandelWheelView.hpp"
#include "tests/plugin/ServiceTestSupport.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/QtApplication.hpp"
#include "tools/fxhost/HostWindows.hpp"

namespace {

using namespace service_tests;
using namespace platform::fxplug;
using namespace EffectParameterIDs;

// A host that keeps one window per effect and gives its view to every request.
class OneWindow final : public FxRemoteWindowAPI_v4 {
public:
    // Replies before returning, so a caller has its view as soon as the request is made.
    void remoteWindowOfSize(FxSize size, Reply reply) override
    {
        sizes.push_back(size);
        reply(&view, nullptr);
    }
    bool remoteWindowWithContentRect(FxContentRect rect, FxSize minimum, FxSize maximum, bool, unsigned style,
                                     std::string_view, std::string_view, Reply reply) override
    {
        // Keeps the content size, the minimum's width, the maximum's height and the style, in the
        // order in which the opening test compares them.
        requests.push_back({rect.width, rect.height, minimum.width, maximum.height, double(style)});
        reply(&view, nullptr);
        return true;
    }
    // Requests share this one widget, which lets a test see whether a second opening adds another
    // panel. The host object owns it; replies hand out a bare pointer.
    QWidget view;
    std::vector<FxSize> sizes;
    std::vector<std::array<double, 5>> requests;
};

using fxhost::HostOptions;

// The filter with its panel opened in a window of its own.
struct Panel {
    // Members are built in the order of their declaration, so `windows` exists before `effect`
    // receives its address, and it outlives the effect on destruction.
    explicit Panel(HostOptions options = {}) : effect(effectClass("MirandelPlugIn"), options, &windows)
    {
        MirandelOpenEditor(&effect.apiManager());
        // Lets queued Qt work finish before the panel is looked up.
        QApplication::processEvents();
        // Stays null when no panel was opened, which is why the tests assert on it before use.
        panel = dynamic_cast<MirandelPanelView*>(windows.view.findChild<QWidget*>(MirandelPanelView::kIdentifier));
    }
    // std::get throws if the parameter holds another type, so a wrong type fails the test instead
    // of being converted.
    int32_t intValue(uint32_t id) { return std::get<int32_t>(effect.parameters().parameter(id)->value); }
    fxhost::Point point(uint32_t id) { return std::get<fxhost::Point>(effect.parameters().parameter(id)->value); }

    struct Application {
        Application() { testing_support::qtApplication<QApplication>(); }
    } application; // before the window's widget
    OneWindow windows;
    fxhost::EffectInstance effect;
    MirandelPanelView* panel = nullptr;
};

void mouse(QWidget* widget, QEvent::Type type, QPointF at)
{
    // A release reports no button as still held, while the other events report the left one, as Qt
    // does for real input.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and its effect can be checked right after.
    QApplication::sendEvent(widget, &event);
}

size_t transferIndex(std::string_view name)
{
    return MirandelCatalog::IndexOf(MirandelCatalog::MirandelTransferNames(), name);
}

} // namespace

TEST(MirandelPanel, OpensOnceInAnEightHundredSixtyByFiveHundredWindow)
{
    Panel p;
    ASSERT_TRUE(p.panel);
    ASSERT_EQ(p.windows.requests.size(), 1u);
    // Minimum and maximum match the content size, so the host is asked for a window of fixed size.
    EXPECT_EQ(p.windows.requests[0], (std::array<double, 5>{860, 500, 860, 500, 3}));
    EXPECT_EQ(p.panel->size(), QSize(860, 500));
    MirandelOpenEditor(&p.effect.apiManager());
    QApplication::processEvents();
    // The second opening must reuse the panel already in the host's view rather than stack another
    // on top.
    EXPECT_EQ(p.windows.view.findChildren<QWidget*>(MirandelPanelView::kIdentifier).size(), 1);
}

TEST(MirandelPanel, WithoutAHandlerTheFiltersButtonOpensItInTheHostsWindow)
{
    testing_support::qtApplication<QApplication>();
    fxhost::HostRemoteWindows windows;
    fxhost::EffectInstance filter(effectClass("MirandelPlugIn"), {}, &windows);
    ASSERT_TRUE(filter.press(kButton));
    // The panel may come up after press returns, so the test waits for one window that contains
    // it.
    ASSERT_TRUE(testing_support::waitUntil([&] {
        return windows.windows().size() == 1 &&
            dynamic_cast<MirandelPanelView*>(
                   windows.windows().front()->findChild<QWidget*>(MirandelPanelView::kIdentifier));
    }));
    for (QWidget* window : windows.windows())
        window->close();
    // A host without remote windows gets a log line.
    LogCapture log;
    // Made without a window handler, so pressing the button still succeeds but can only log.
    const auto bare = makeEffect("MirandelPlugIn");
    ASSERT_TRUE(bare->press(kButton));
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return log.count("Quorin Pro: host did not provide FxRemoteWindowAPI") == 1; }));
}

TEST(MirandelPanel, TheInputPopupsWriteTheParameters)
{
    Panel p;
    ASSERT_TRUE(p.panel);
    // The host's own picture: everything after the gamma popup is off.
    EXPECT_EQ(p.panel->inputGamma()->currentIndex(), 0);
    // Without an input gamma there is nothing to convert, so the later controls are disabled.
    EXPECT_FALSE(p.panel->inputColorSpace()->isEnabled());

    const size_t slog3 = transferIndex("Sony S-Log3");
    const size_t suggested = MirandelCatalog::MirandelSuggestedGamut(slog3);
    ASSERT_NE(suggested, MirandelCatalog::kNotFound);
    // Qt emits `activated` for a user's choice and not for setCurrentIndex, so emitting it takes
    // the path of a real click. The first entry is the host's picture, hence the + 1.
    emit p.panel->inputGamma()->activated(int(slog3) + 1);
    EXPECT_EQ(p.intValue(kInputGamma), int32_t(slog3) + 1);
    // Choosing a transfer that has a suggested gamut writes both parameters, again one above the
    // catalogue index.
    EXPECT_EQ(p.intValue(kInputColorSpace), int32_t(suggested) + 1);
    EXPECT_TRUE(p.panel->inputColorSpace()->isEnabled());
    EXPECT_TRUE(p.panel->outputGamma()->isEnabled());
    EXPECT_TRUE(p.panel->soften()->isEnabled());

    // A transfer without a suggestion keeps the chosen gamut.
    emit p.panel->inputColorSpace()->activated(3);
    // This popup has no entry for the host, so entry 3 is stored as 4, whereas the gamma popup
    // stores its index as it is.
    EXPECT_EQ(p.intValue(kInputColorSpace), 4);
    size_t plain = 0;
    // Finds the first transfer without a suggestion. The loop ends in any case, because indices
    // past the list also give kNotFound.
    while (MirandelCatalog::MirandelSuggestedGamut(plain) != MirandelCatalog::kNotFound)
        ++plain;
    emit p.panel->inputGamma()->activated(int(plain) + 1);
    EXPECT_EQ(p.intValue(kInputGamma), int32_t(plain) + 1);
    EXPECT_EQ(p.intValue(kInputColorSpace), 4);

    emit p.panel->outputGamma()->activated(2);
    EXPECT_EQ(p.intValue(kOutputGamma), 2);

    // Going back to the host's picture also clears the colour space, so no hidden gamut stays
    // behind in the parameters.
    emit p.panel->inputGamma()->activated(0);
    EXPECT_EQ(p.intValue(kInputGamma), 0);
    EXPECT_EQ(p.intValue(kInputColorSpace), 0);
    EXPECT_FALSE(p.panel->inputColorSpace()->isEnabled());
    EXPECT_FALSE(p.panel->outputGamma()->isEnabled());
    EXPECT_FALSE(p.panel->soften()->isEnabled());
}

TEST(MirandelPanel, SlidersWriteAtOnceAndResetLeavesThePopups)
{
    Panel p;
    ASSERT_TRUE(p.panel);
    // A gamma has to be chosen first: the soften box is disabled for the host's picture, and Qt
    // ignores click() on a disabled button.
    emit p.panel->inputGamma()->activated(int(transferIndex("Sony S-Log3")) + 1);
    p.panel->soften()->click();
    ASSERT_FALSE(std::get<bool>(p.effect.parameters().parameter(kSoften)->value));
    // Multiplying before dividing keeps the integer arithmetic from turning 6 / 10 into 0. At six
    // tenths of the way the value is -5 + 0.6 x 10 = 1.
    p.panel->slider(0)->setValue(MirandelPanelView::kSliderSteps * 6 / 10); // -5 ... 5: 1 EV
    EXPECT_DOUBLE_EQ(std::get<double>(p.effect.parameters().parameter(kExposure)->value), 1.0);
    EXPECT_EQ(p.panel->valueText(0), "+1.00 EV");
    // Position 0 is the low end of this slider's range, which is 0.50 and not 0.
    p.panel->slider(3)->setValue(0);
    EXPECT_EQ(p.panel->valueText(3), "0.50");
    // The position is about 0.71 from the centre, inside the rim, and is accepted as it is.
    ASSERT_TRUE(p.panel->wheel(2)->applyPosition({0.5, -0.5}));

    p.panel->resetButton()->click();
    EXPECT_DOUBLE_EQ(std::get<double>(p.effect.parameters().parameter(kExposure)->value), 0.0);
    // The parameter stores the centre as (0.5, 0.5) while the view calls it (0, 0); reset has to
    // bring both back.
    EXPECT_EQ(p.point(MirandelWheelID(2)), (fxhost::Point{0.5, 0.5}));
    EXPECT_EQ(p.panel->wheel(2)->position(), QPointF(0, 0));
    // The input gamma and the soften box, changed above, must survive the reset.
    EXPECT_EQ(p.intValue(kInputGamma), int32_t(transferIndex("Sony S-Log3")) + 1);
    EXPECT_FALSE(std::get<bool>(p.effect.parameters().parameter(kSoften)->value));
    EXPECT_FALSE(p.panel->soften()->isChecked());
    EXPECT_EQ(p.panel->valueText(0), "+0.00 EV");
    // The filter has no temperature: its slider shows the default.
    EXPECT_EQ(p.panel->valueText(1), "+0.00");
}

TEST(MirandelPanel, WheelsFollowTheDragOntoTheRimAndCentreOnADoubleClick)
{
    Panel p;
    ASSERT_TRUE(p.panel);
    MirandelWheelView* wheel = p.panel->wheel(1);
    ASSERT_EQ(wheel->size(), QSize(140, 140));
    // The puck's travel is the half width of 70 less the inset, so positions below are given in
    // parts of r.
    const double r = 70.0 - MirandelWheelView::kInset;
    mouse(wheel, QEvent::MouseButtonPress, {70.0 + r / 2, 70.0});
    EXPECT_NEAR(wheel->position().x(), 0.5, 1e-9);
    // Wheel coordinates from -1 to 1 are stored as (v + 1) / 2, so 0.5 becomes 0.75.
    EXPECT_NEAR(p.point(MirandelWheelID(1)).x, 0.75, 1e-9);
    // Dragged far up and right, outside the circle: on the rim at 45 degrees.
    mouse(wheel, QEvent::MouseMove, {70.0 + 3 * r, 70.0 - 3 * r});
    // The offset (3, 3) is scaled back to length 1, which leaves 0.7071 on each axis. Widget y
    // grows downwards and the wheel's upwards, so moving up gives a positive y.
    EXPECT_NEAR(wheel->position().x(), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(wheel->position().y(), std::sqrt(0.5), 1e-9);
    mouse(wheel, QEvent::MouseButtonRelease, {70.0 + 3 * r, 70.0 - 3 * r});
    // The point is in the widget's corner, outside the circle; a double click centres the puck
    // wherever it lands.
    mouse(wheel, QEvent::MouseButtonDblClick, {10.0, 10.0});
    EXPECT_EQ(wheel->position(), QPointF(0, 0));
    EXPECT_EQ(p.point(MirandelWheelID(1)), (fxhost::Point{0.5, 0.5}));
    // The panel reads what another writer stored.
    std::string why;
    // Writes to the host directly, past the panel, so the wheel shows the new value only after
    // reload.
    ASSERT_TRUE(p.effect.parameters().assign(MirandelWheelID(3), fxhost::Point{1.0, 0.25}, why)) << why;
    p.panel->reload();
    // Stored 1.0 and 0.25 map back through 2v - 1 to 1.0 and -0.5.
    EXPECT_EQ(p.panel->wheel(3)->position(), QPointF(1.0, -0.5));
}

TEST(MirandelPanel, ARefusedWheelWriteLeavesThePuck)
{
    HostOptions readOnly;
    // Makes the host refuse parameter writes.
    readOnly.setting = false;
    Panel p(readOnly);
    ASSERT_TRUE(p.panel);
    MirandelWheelView* wheel = p.panel->wheel(0);
    // The write is tried before the puck moves; were it the other way round, the view would show a
    // grade the host does not hold.
    EXPECT_FALSE(wheel->applyPosition({0.3, 0.3}));
    mouse(wheel, QEvent::MouseButtonPress, {100.0, 40.0});
    EXPECT_EQ(wheel->position(), QPointF(0, 0));
}

TEST(MirandelPanel, AWheelIsASliderToAssistiveTechnology)
{
    Panel p;
    ASSERT_TRUE(p.panel);
    MirandelWheelView* wheel = p.panel->wheel(0);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(wheel);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->role(), QAccessible::Slider);
    EXPECT_EQ(element->text(QAccessible::Name), "Shadows");
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("X 0.00 · Y 0.00"));
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_TRUE(actions);
    // Twelve steps are more than the way from the centre to the rim, so the last ones have to be
    // held at 1.
    for (int i = 0; i < 12; ++i)
        actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(wheel->position(), QPointF(1.0, 0.0)) << "clamped at the rim";
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    // A step is 0.1, so one step back from the rim shows 0.90, stored as (0.9 + 1) / 2 = 0.95.
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("X 0.90 · Y 0.00"));
    EXPECT_NEAR(p.point(MirandelWheelID(0)).x, 0.95, 1e-9);
}
