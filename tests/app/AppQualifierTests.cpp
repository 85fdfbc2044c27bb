// The HSL Mask page in the controller: its controls and their sync, the player's Highlight and
// Invert, every handler through the edit funnel as one undo step, the eyedroppers' exclusivity and
// Pick and Add on a picture with a known colour.

#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/controls/MatteToggle.hpp"
#include "app/controls/SquareToggle.hpp"
#include "app/inspector/PlayerPicking.hpp"
#include "app/inspector/QualifierPick.hpp"
#include "app/preview/QtPictures.hpp"
#include "app/shell/App.hpp"
#include "tests/app/ShownControllerTest.hpp"

namespace {

// Exercises the page that edits a flow's qualifier, from widget to model and back. Fields, toggles
// and strips hand their values to controller handlers, which change the selected flow's settings
// through the undoable edit path; syncQualifier() carries the model back to the controls and to
// the player's two toggles. Controls are told apart by numeric tags, the 500s for fields and 600
// to 604 for toggles. The eyedroppers take another route: a checked picker makes pickFromPlayer()
// sample the shown picture and derive the settings from its colour.
constexpr int kHslMask = 3;

struct AppQualifierTest : ShownControllerTest {
    // Returns a copy, so a value taken before an edit stays as it was and can be compared after
    // undo. It is empty when the flow has no qualifier settings.
    std::optional<QualifierSettings> qualifier() { return app->selectedSettings().qualifier; }
    // Refers to the flow inside the model. It needs a selected clip, a grade with flows and a
    // valid selectedFlow; at() throws on an index out of range.
    const Flow& selected()
    {
        return app->project.clips.at(std::size_t(app->current())).grade.flows->at(std::size_t(app->selectedFlow));
    }

    // Finds a field by its tag, so the tests do not depend on its place on the page. It gives null
    // when no living field has the tag; the QPointer check passes over a field already deleted.
    ScrubField* field(int tag)
    {
        for (const QPointer<ScrubField>& f : app->qualifierFields)
            if (f && f->property("tag").toInt() == tag)
                return f;
        return nullptr;
    }

    // Lists the texts in the order the controller keeps its fields, which is the order the
    // expected lists use: hue, then saturation, then luminance.
    QStringList fieldTexts()
    {
        QStringList texts;
        for (const QPointer<ScrubField>& f : app->qualifierFields)
            texts << f->text();
        return texts;
    }

    // A flow holding the qualifier tool, its settings without a qualifier.
    void qualifierFlowWithoutSettings()
    {
        app->newFlow();
        const int index = app->selectedFlow;
        // The index is copied into the edit, which finds the flow in the grade it is handed. A
        // tool without settings is the case where the page has to show defaults that the model
        // does not hold.
        app->editGraph([index](Grade& grade) {
            Flow& flow = grade.flows->at(std::size_t(index));
            flow.tools.push_back(Flow::qualifier);
            flow.settings.qualifier.reset();
        });
    }

    // The colour the selected flow's qualifier sees for a source colour.
    RGB seen(QColor colour)
    {
        // Samples the middle of a picture of one colour, the way the player does, and then asks
        // what the grade makes of it at the selected flow. matte() has to be judged on that colour
        // and not on the source colour, since the grade may change it on the way.
        QImage image(8, 8, QImage::Format_RGBA8888);
        image.fill(colour);
        const std::optional<RGB> source = player_picking::sampleAt(*preview::sourceOf(image), 0.5, 0.5);
        const Grade& grade = app->project.clips.at(std::size_t(app->current())).grade;
        return qualifier_pick::probed(grade, app->selectedFlow, {source.value()}).at(0);
    }
};

TEST_F(AppQualifierTest, ThePageHoldsItsTogglesStripsAndFields)
{
    ASSERT_EQ(app->qualifierRanges.size(), 3u);
    // The five are Highlight, Invert and one switch for each range. Their tags are 600 plus the
    // index, so index 3 is 603, Saturation.
    ASSERT_EQ(app->qualifierBoxes.size(), 5u);
    // Hue has three fields, for centre, width and one softness. Saturation and luminance have four
    // each, with a softness for either end: 3 + 4 + 4 = 11.
    ASSERT_EQ(app->qualifierFields.size(), 11u);
    // Highlight and Invert share one widget class, so the cast alone cannot tell them apart;
    // inverts() does.
    auto* highlight = dynamic_cast<MatteToggle*>(app->qualifierBoxes[0].data());
    auto* invert = dynamic_cast<MatteToggle*>(app->qualifierBoxes[1].data());
    ASSERT_TRUE(highlight && invert);
    EXPECT_FALSE(highlight->inverts());
    EXPECT_TRUE(invert->inverts());
    for (std::size_t row = 2; row < 5; ++row)
        EXPECT_TRUE(dynamic_cast<SquareToggle*>(app->qualifierBoxes[row].data())) << row;
    EXPECT_EQ(app->qualifierBoxes[3]->property("tag").toInt(), 603);
    EXPECT_EQ(app->qualifierBoxes[3]->accessibleName(), "Saturation");

    ScrubField* center = field(500);
    ASSERT_TRUE(center);
    EXPECT_EQ(center->toolTip(),
              "Center: Hue at the middle of the selection, as its place on the bar. Drag to change "
              "(Option for fine steps), click to type");
    EXPECT_EQ(center->accessibilityLabel(), "Center");
    EXPECT_EQ(center->decimals, 1);
    EXPECT_DOUBLE_EQ(center->range.upper, 100);
    EXPECT_EQ(field(512)->accessibilityLabel(), "H Soft");
    EXPECT_EQ(app->qualifierRanges[1]->kind(), qualifier_range::Kind::saturation);

    QWidget* page = app->gradingTabs->widget(kHslMask);
    QStringList resets;
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->toolTip().startsWith("Reset"))
            resets << button->toolTip();
    // Sorted, so the test asks which reset buttons exist and not in what order the page holds
    // them.
    resets.sort();
    EXPECT_EQ(resets, (QStringList{"Reset Hue", "Reset Luminance", "Reset Saturation", "Reset the whole qualifier"}));
    EXPECT_EQ(app->qualifierPicker->toolTip(), "Pick: click a colour in the player to select it");
}

TEST_F(AppQualifierTest, TheSyncShowsDefaultsAndOwnsThePlayerToggles)
{
    // With no flow there is no mask to switch, so the sync has to disable both of the player's
    // toggles.
    app->syncQualifier();
    EXPECT_FALSE(app->playerHighlight->isEnabled()) << "no flow";
    EXPECT_FALSE(app->playerInvert->isEnabled());

    qualifierFlowWithoutSettings();
    app->syncQualifier();
    EXPECT_EQ(fieldTexts(),
              (QStringList{"50.0", "100.0", "5.0", "0.0", "100.0", "0.0", "0.0", "0.0", "100.0", "2.5", "2.5"}));
    EXPECT_TRUE(app->playerHighlight->isEnabled());
    EXPECT_TRUE(app->playerInvert->isEnabled());
    EXPECT_FALSE(app->playerHighlight->isChecked());
    EXPECT_FALSE(app->playerInvert->isChecked());
    // The strip takes four numbers, but hue has a single softness, so its 5 appears at both ends.
    EXPECT_EQ(app->qualifierRanges[0]->values(), (qualifier_range::Values{50, 100, 5, 5}));

    // These two calls change the model; the sync after them brings the controls in line. Invert is
    // tag 601 and the saturation switch 603.
    app->toggleQualifierOption(601, true);
    app->toggleQualifierOption(603, false);
    app->syncQualifier();
    EXPECT_TRUE(app->playerInvert->isChecked());
    EXPECT_FALSE(app->playerHighlight->isChecked());
    EXPECT_TRUE(app->qualifierBoxes[1]->isChecked());
    EXPECT_FALSE(app->qualifierBoxes[3]->isChecked());
    // Saturation was switched off, so its strip is disabled, while the luminance strip at index 2
    // is left alone.
    EXPECT_FALSE(app->qualifierRanges[1]->isRangeEnabled());
    EXPECT_TRUE(app->qualifierRanges[2]->isRangeEnabled());

    // Without the tool the toggles are off whatever the settings hold...
    const int index = app->selectedFlow;
    // Takes the tool away but leaves the settings, where invert is still true. The checks below
    // therefore prove that the tool decides and not the stored flag.
    app->editGraph([index](Grade& grade) { std::erase(grade.flows->at(std::size_t(index)).tools, Flow::qualifier); });
    app->syncQualifier();
    EXPECT_FALSE(app->playerInvert->isEnabled());
    EXPECT_FALSE(app->playerInvert->isChecked());

    // ...and on the Shape Mask page they follow the selected shape.
    app->changeGradingTab(5);
    WindowSettings shapes;
    shapes.windows.resize(2);
    // The first shape has Highlight on, but nothing is selected yet, so the flag must not show
    // until selected becomes 0.
    shapes.windows[0].highlight = true;
    app->maskWindowPanel->setValue(shapes);
    app->syncQualifier();
    EXPECT_FALSE(app->playerHighlight->isEnabled()) << "no shape selected";
    EXPECT_FALSE(app->playerHighlight->isChecked());
    shapes.selected = 0;
    app->maskWindowPanel->setValue(shapes);
    app->syncQualifier();
    EXPECT_TRUE(app->playerHighlight->isEnabled());
    EXPECT_TRUE(app->playerHighlight->isChecked());
    EXPECT_FALSE(app->playerInvert->isChecked());
}

TEST_F(AppQualifierTest, AFieldBeingTypedKeepsItsText)
{
    qualifierFlowWithoutSettings();
    ScrubField* width = field(501);
    // A press and release on one spot counts as a click and opens the field for typing; a drag
    // would change the value instead.
    QTest::mouseClick(width, Qt::LeftButton, {}, QPoint(10, 5));
    ASSERT_TRUE(width->isTyping());
    width->setText("3");
    // The model still holds the default width of 100, so a sync that wrote to this field would
    // replace the 3 being typed.
    app->syncQualifier();
    EXPECT_EQ(width->text(), "3");
    EXPECT_EQ(field(500)->text(), "50.0") << "the others are written";
}

TEST_F(AppQualifierTest, EveryHandlerIsOneUndoStepThroughTheFunnel)
{
    using Check = std::function<bool(const QualifierSettings&)>;
    // Builds an action that enters a text and then calls the field's own action, as if the user
    // had confirmed it. The text is read as UTF-8.
    const auto typed = [this](int tag, const char* text) {
        return [this, tag, text] {
            field(tag)->setText(QString::fromUtf8(text));
            field(tag)->action();
        };
    };
    // The rows run in order on one flow, and each is left in force by the redo, so later rows
    // build on earlier ones. The 7.0 from the high softness row, for example, is still expected
    // after the hue strip has changed.
    const struct {
        const char* name;
        std::function<void()> act;
        Check check;
    } cases[] = {
        {"decimal comma", typed(501, "12,5"), [](const QualifierSettings& q) { return q.hueWidth == 12.5; }},
        {"clamped", typed(501, "140"), [](const QualifierSettings& q) { return q.hueWidth == 100; }},
        {"high soft", typed(512, "7"),
         [](const QualifierSettings& q) { return q.satHighSoft == 7.0 && q.satSoft == 0; }},
        {"hue toggle", [this] { app->toggleQualifierOption(602, false); },
         [](const QualifierSettings& q) { return !q.useHue; }},
        {"hue strip",
         [this] {
             // The fourth number is the upper softness, which hue does not have. The 99 must be
             // dropped and must not end up in the softness of saturation or luminance.
             app->qualifierRanges[0]->changed({30, 20, 4, 99});
         },
         [](const QualifierSettings& q) {
             return q.hueCenter == 30 && q.hueWidth == 20 && q.hueSoft == 4 && q.satHighSoft == 7.0 &&
                 q.lumHighSoft == 2.5;
         }},
        {"saturation strip",
         [this] {
             // Here the fourth number counts: 3 replaces the high softness of 7 set earlier.
             app->qualifierRanges[1]->changed({10, 60, 2, 3});
         },
         [](const QualifierSettings& q) { return q.satLow == 10 && q.satHighSoft == 3.0; }},
        {"saturation reset", [this] { app->resetQualifierRange(1); },
         [](const QualifierSettings& q) { return q.satLow == 0 && !q.satHighSoft && q.hueCenter == 30; }},
        {"luminance strip",
         [this] {
             // After this row, its reset returns the upper softness to 2.5, while the reset of
             // saturation leaves its upper softness empty. The two ranges have different defaults.
             app->qualifierRanges[2]->changed({5, 80, 1, 6});
         },
         [](const QualifierSettings& q) { return q.lumLow == 5 && q.lumHighSoft == 6.0; }},
        {"luminance reset", [this] { app->resetQualifierRange(2); },
         [](const QualifierSettings& q) { return q.lumLow == 0 && q.lumHighSoft == 2.5; }},
        {"whole reset", [this] { app->resetQualifier(); },
         [](const QualifierSettings& q) { return q == QualifierSettings(); }},
    };
    app->newFlow();
    for (const auto& c : cases) {
        // Puts the last undo mark far into the past, so that this edit does not join the step of
        // the row before it.
        app->lastUndoMark = -1e9; // a step of its own
        const std::optional<QualifierSettings> before = qualifier();
        const std::size_t steps = app->undoHistory.size();
        c.act();
        ASSERT_TRUE(qualifier()) << c.name;
        EXPECT_TRUE(c.check(*qualifier())) << c.name;
        // Counted before the undo and the redo, so it measures the edit alone.
        EXPECT_EQ(app->undoHistory.size(), steps + 1) << c.name;
        const QualifierSettings after = *qualifier();
        // Undo has to bring back the exact earlier value, which may be no settings at all for the
        // first row, and redo the exact new one.
        app->undo();
        EXPECT_EQ(qualifier(), before) << c.name;
        app->redo();
        EXPECT_EQ(qualifier(), after) << c.name;
    }
    EXPECT_TRUE(selected().holds(Flow::qualifier));

    const std::size_t steps = app->undoHistory.size();
    // The last row reset everything, so the values kept here are the defaults. That is why refused
    // texts go back to 100.0 for the width and 5.0 for the softness.
    const QualifierSettings kept = *qualifier();
    // Covers a word, an empty text and infinity. Qt's number parsing accepts "inf", so a
    // successful parse is not enough to let a value in.
    for (const auto& [tag, text] : std::vector<std::pair<int, const char*>>{{501, "abc"}, {501, "inf"}, {502, ""}}) {
        field(tag)->setText(QString::fromUtf8(text));
        field(tag)->action();
        EXPECT_EQ(field(tag)->text(), tag == 501 ? "100.0" : "5.0") << "put back: " << text;
    }
    // Tags just outside the known ones, 499 and 514 for fields and 599 and 605 for toggles, must
    // be ignored without an undo step.
    app->changeQualifierValue(499, "20");
    app->changeQualifierValue(514, "20");
    app->toggleQualifierOption(605, true);
    app->toggleQualifierOption(599, true);
    EXPECT_EQ(*qualifier(), kept);
    EXPECT_EQ(app->undoHistory.size(), steps) << "refused input changes nothing";
}

TEST_F(AppQualifierTest, ResetsAndEditsMakeTheFlowAndTheTool)
{
    // Called with no flow at all: the edit has to create one, select it and give it the tool
    // before it can store the flag.
    app->toggleQualifierOption(600, true);
    ASSERT_TRUE(app->flowEditor().validFlow(app->selectedFlow)) << "the edit made a flow";
    EXPECT_TRUE(qualifier()->highlight);
    EXPECT_TRUE(selected().holds(Flow::qualifier));

    app->newFlow();
    ASSERT_FALSE(selected().holds(Flow::qualifier));
    // A reset is an edit too. On a flow without the tool it adds the tool and stores the defaults.
    app->resetQualifier();
    EXPECT_TRUE(selected().holds(Flow::qualifier));
    EXPECT_EQ(qualifier(), QualifierSettings());
}

// Which eyedroppers are on: Pick, Add, the hue curve's and the primaries' white balance.
struct Droppers {
    bool pick = false, add = false, hue = false, white = false;
    // Comparing the four states as one value lets a case check the button pressed and the three
    // others together.
    friend bool operator==(const Droppers&, const Droppers&) = default;
};

TEST_F(AppQualifierTest, OneEyedropperOfTheApplicationIsOn)
{
    enum class Press { pick, add, hue, white };
    const struct {
        Droppers before;
        Press press;
        Droppers after;
    } cases[] = {
        {{}, Press::pick, {true, false, false, false}},
        {{true, false, false, false}, Press::add, {false, true, false, false}},
        {{false, true, false, false}, Press::pick, {true, false, false, false}},
        {{true, false, false, false}, Press::pick, {}},
        {{false, false, true, false}, Press::pick, {true, false, false, false}},
        {{false, false, false, true}, Press::add, {false, true, false, false}},
        {{true, false, false, false}, Press::hue, {false, false, true, false}},
        {{false, true, false, false}, Press::hue, {false, false, true, false}},
        {{false, true, false, false}, Press::white, {false, false, false, true}},
        {{false, false, true, false}, Press::white, {false, false, false, true}},
    };
    // Pick and Add belong to this page and go off when it is left, so it is in front before the
    // cases set them.
    app->changeGradingTab(kHslMask);
    QPushButton* white = app->primariesPanel->whitePicker();
    for (const auto& c : cases) {
        // Sets the four states directly, which does not emit clicked, so a case starts from its
        // own row whatever the one before it left.
        app->qualifierPicker->setChecked(c.before.pick);
        app->qualifierAddPicker->setChecked(c.before.add);
        app->huePicker->setChecked(c.before.hue);
        white->setChecked(c.before.white);
        QPushButton* pressed = c.press == Press::pick ? app->qualifierPicker.get()
            : c.press == Press::add                   ? app->qualifierAddPicker.get()
            : c.press == Press::hue                   ? app->huePicker.get()
                                                      : white;
        // click() toggles the button and emits clicked, as the user would. Pressing Pick while it
        // is on therefore ends with no eyedropper, the one row with an empty result.
        pressed->click();
        const Droppers after{app->qualifierPicker->isChecked(), app->qualifierAddPicker->isChecked(),
                             app->huePicker->isChecked(), white->isChecked()};
        // The index comes from the element's address, which works because the loop variable is a
        // reference into the array; a copy would give a meaningless number.
        const int index = int(&c - cases);
        EXPECT_EQ(after, c.after) << "case " << index;
        // The player is in picking mode exactly while one of the four is on.
        EXPECT_EQ(app->imageView->picking(), c.after.pick || c.after.add || c.after.hue || c.after.white)
            << "case " << index;
    }
}

TEST_F(AppQualifierTest, LeavingTheHslMaskPageTurnsPickAndAddOff)
{
    app->changeGradingTab(kHslMask);
    app->qualifierAddPicker->click();
    // Choosing the page already in front goes through the same handler as leaving it, but must not
    // count as leaving.
    app->changeGradingTab(kHslMask);
    EXPECT_TRUE(app->qualifierAddPicker->isChecked()) << "its own page again";
    app->changeGradingTab(1);
    EXPECT_FALSE(app->qualifierAddPicker->isChecked());
    EXPECT_FALSE(app->qualifierPicker->isChecked());
    EXPECT_FALSE(app->imageView->picking());
}

TEST_F(AppQualifierTest, PickAndAddOnAKnownPatch)
{
    const QColor red(200, 40, 40);
    const QColor green(40, 190, 60);
    app->changeGradingTab(kHslMask);
    showPicture(red);
    app->qualifierPicker->click();
    // Unlike a toggle or a reset, a pick without a flow creates none and leaves the selection
    // invalid.
    app->pickFromPlayer(playerCentre());
    EXPECT_FALSE(app->flowEditor().validFlow(app->selectedFlow)) << "no flow: nothing picked";

    app->newFlow();
    app->changeGradingTab(kHslMask);
    // Pick was switched on before the flow existed and has to survive both the failed pick and the
    // new flow.
    ASSERT_TRUE(app->qualifierPicker->isChecked());
    app->pickFromPlayer(playerCentre());
    ASSERT_TRUE(qualifier());
    const QualifierSettings picked = *qualifier();
    EXPECT_GT(picked.matte(seen(red)), 0.99) << "the patch is selected";
    EXPECT_LT(picked.matte(seen(green)), 0.01) << "another hue is not";
    // The default width is 100, so a width under 50 shows that the pick narrowed the hue range and
    // did not merely keep one that accepts every hue.
    EXPECT_LT(picked.hueWidth, 50);
    EXPECT_EQ(app->status->text(), qualifier_pick::pickStatus(picked));
    EXPECT_TRUE(app->status->text().startsWith("HSL Mask: hue "));

    showPicture(green);
    app->qualifierAddPicker->click();
    app->pickFromPlayer(playerCentre());
    const QualifierSettings widened = *qualifier();
    // Add starts from the picked range and widens it around the same centre until green falls
    // inside. Red and green lie about 128 degrees apart in HSV, so the width has to grow.
    EXPECT_EQ(widened.hueCenter, picked.hueCenter) << "Add keeps the centre";
    EXPECT_GT(widened.hueWidth, picked.hueWidth);
    EXPECT_GT(widened.matte(seen(green)), 0.5);
    EXPECT_TRUE(app->qualifierAddPicker->isChecked()) << "the eyedropper stays on";

    app->syncQualifier();
    app->qualifierFields.front()->setFocus();
    // Lets the focus change take effect before the window is captured, so the picture shows the
    // field with its focus.
    QApplication::processEvents();
    app->capture((std::filesystem::path(QUORIN_BUILD_DIR) / "qualifier-hsl-mask.png").string());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(QUORIN_BUILD_DIR) / "qualifier-hsl-mask.png"));
}

} // namespace
