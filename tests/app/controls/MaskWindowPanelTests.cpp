/*
 * Checks the editing of a list of mask shapes at two levels. The mask_window functions take a
 * WindowSettings and return a changed copy, and those that can find nothing to edit return
 * nullopt. The MaskWindowPanel tests drive real buttons, rows and number fields through
 * ShownPanel, whose callback records each report and hands it back with setValue. An action thus
 * travels from widget to report to displayed value, and the number of reports tells which actions
 * counted as edits.
 */
#include <QApplication>
#include <QTest>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/MaskWindowEditing.hpp"
#include "app/controls/MaskWindowPanel.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"
#include "tests/app/controls/MouseEvents.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;

// Makes one default window per kind, in the given order. The selection is stored as passed,
// without a range check, so tests can build a stale one, such as index 4 for a single shape.
WindowSettings shapes(std::vector<WindowKind> kinds, std::optional<int> selected)
{
    WindowSettings s;
    for (WindowKind kind : kinds)
        s.windows.emplace_back(kind);
    s.selected = selected;
    return s;
}

TEST(MaskWindowEditing, NamesCountEachKindFromTheStart)
{
    const WindowSettings s =
        shapes({WindowKind::linear, WindowKind::circle, WindowKind::linear, WindowKind::polygon}, std::nullopt);
    // The number counts earlier shapes of the same kind, not the position: index 2 is the second
    // linear shape, so it reads 2 although a circle stands between.
    EXPECT_EQ(mask_window::name(0, s.windows), "Rectangle 1");
    EXPECT_EQ(mask_window::name(1, s.windows), "Circle 1");
    EXPECT_EQ(mask_window::name(2, s.windows), "Rectangle 2");
    EXPECT_EQ(mask_window::name(3, s.windows), "Lasso 1");
    // The new shape goes to the end: two shapes become three, and the added polygon at index 2 is
    // the second of its kind.
    const WindowSettings more =
        mask_window::added(shapes({WindowKind::linear, WindowKind::polygon}, 0), WindowKind::polygon);
    EXPECT_EQ(mask_window::name(2, more.windows), "Lasso 2");
    EXPECT_EQ(more.selected, 2) << "the new shape is selected";
    // Removing index 1 drops the first polygon. The other one moves from index 2 to index 1 and,
    // with no polygon before it, from number 2 to number 1.
    const std::optional<WindowSettings> fewer = mask_window::removed(more, 1);
    ASSERT_TRUE(fewer);
    EXPECT_EQ(mask_window::name(1, fewer->windows), "Lasso 1") << "renumbered after the delete";
}

TEST(MaskWindowEditing, EveryKindHasItsSymbolsAmongTheIcons)
{
    // Running over allCases brings a newly added kind under the check as soon as it is listed
    // there.
    for (WindowKind kind : windowKind::allCases()) {
        const mask_window::KindSymbols symbols = mask_window::symbols(kind);
        EXPECT_TRUE(platform::ui::hasSymbol(symbols.add)) << symbols.add;
        EXPECT_TRUE(platform::ui::hasSymbol(symbols.row)) << symbols.row;
    }
    EXPECT_STREQ(mask_window::symbols(WindowKind::curve).row, "scribble");
}

TEST(MaskWindowEditing, DeletingKeepsOrMovesTheSelection)
{
    struct Case {
        const char* what;
        size_t count;
        std::optional<int> selected;
        int removed;
        std::optional<int> after;
    };
    // Each row gives the shape count, the selection before, the removed index and the selection
    // after. An index above the removed one drops by one; an equal index stays, unless it would
    // pass the end. With 3 shapes and 2 selected, removing 2 leaves 1 as the last index.
    const std::vector<Case> cases{
        {"the selected last shape: the new last", 3, 2, 2, 1},
        {"a shape above the selection: the same shape", 3, 2, 0, 1},
        {"the selected middle shape: the one that took its place", 3, 1, 1, 1},
        {"a shape below the selection", 3, 0, 2, 0},
        {"the only shape", 1, 0, 0, std::nullopt},
        {"no selection stays none", 3, std::nullopt, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const WindowSettings s = shapes(std::vector<WindowKind>(c.count, WindowKind::circle), c.selected);
        const std::optional<WindowSettings> after = mask_window::removed(s, c.removed);
        ASSERT_TRUE(after) << c.what;
        EXPECT_EQ(after->windows.size(), c.count - 1) << c.what;
        EXPECT_EQ(after->selected, c.after) << c.what;
    }
    // Three calls that change nothing: an index past the end, selecting what is selected, and
    // toggling a row that does not exist. Each gives nullopt rather than an equal copy, so a
    // caller can tell that there is nothing to report.
    EXPECT_EQ(mask_window::removed(shapes({WindowKind::circle}, 0), 1), std::nullopt) << "a stale row";
    EXPECT_EQ(mask_window::selected(shapes({WindowKind::circle}, 0), 0), std::nullopt) << "already selected";
    EXPECT_EQ(mask_window::toggled(shapes({WindowKind::circle}, 0), 3, mask_window::Toggle::invert), std::nullopt);
}

TEST(MaskWindowEditing, TypedValuesAreReadAndClamped)
{
    struct Case {
        int tag;
        const char* text;
        double stored;
    };
    // The tag picks the transform number to edit, and each tag has its own range: 5000 stops at
    // 1000 for tag 0, while 250 stops at 200 for tag 3. A comma works as the decimal mark,
    // surrounding spaces are accepted, and unreadable text gives 0 here, not nullopt.
    const std::vector<Case> transforms{
        {0, "12,5", 12.5}, {0, "5000", 1000}, {0, "-20", 0}, {2, "abc", 0},   {2, "-150", -100},
        {3, "250", 200},   {4, "-200", -180}, {1, "77", 77}, {5, "101", 100}, {5, "  33.3 ", 33.3},
    };
    const WindowSettings s = shapes({WindowKind::linear}, 0);
    for (const Case& c : transforms) {
        // Every case starts from the same untouched settings, so one clamped value cannot affect
        // the next case.
        const std::optional<WindowSettings> next = mask_window::withTransform(s, c.tag, c.text);
        ASSERT_TRUE(next) << c.text;
        EXPECT_DOUBLE_EQ(mask_window::transformValue(*next, c.tag), c.stored) << c.tag << " " << c.text;
    }
    // For feathers the tag is the index into soft, and the expected values stay within 0 to 100.
    const std::vector<Case> feathers{{0, "-3", 0}, {1, "250", 100}, {3, "2,75", 2.75}};
    for (const Case& c : feathers) {
        const std::optional<WindowSettings> next = mask_window::withFeather(s, c.tag, c.text);
        ASSERT_TRUE(next) << c.text;
        EXPECT_EQ(next->windows[0].soft[size_t(c.tag)], c.stored) << c.text;
    }
    // An edit needs a selection that points at an existing shape: index 4 in a list of one and no
    // selection both give nullopt.
    EXPECT_EQ(mask_window::withTransform(shapes({WindowKind::linear}, 4), 0, "10"), std::nullopt);
    EXPECT_EQ(mask_window::withFeather(shapes({WindowKind::linear}, std::nullopt), 0, "10"), std::nullopt);
}

TEST(MaskWindowEditing, ResetRestoresTransformAndFeatherOnly)
{
    WindowSettings s = shapes({WindowKind::polygon}, 0);
    // A reference into the vector, so the assignments below edit s itself. It would dangle if a
    // shape were added to s.windows meanwhile.
    PowerWindow& lasso = s.windows[0];
    lasso = PowerWindow(WindowKind::polygon);
    lasso.points = std::vector<double>{0, 1, 1, 0, -1, 0};
    lasso.invert = lasso.highlight = true;
    lasso.enabled = false;
    // From here to soft, each number is moved off its default, so a reset that forgot one of them
    // would fail the comparison below.
    lasso.size = 300;
    lasso.aspect = 10;
    lasso.pan = -20;
    lasso.tilt = 90;
    lasso.rotate = 45;
    lasso.opacity = 20;
    lasso.soft = {9, 8, 7, 6};
    const std::optional<WindowSettings> after = mask_window::reset(s);
    ASSERT_TRUE(after);
    // Built from a fresh polygon plus the four properties that must survive: points, invert,
    // highlight and enabled. Comparing whole objects catches both a value left unreset and one
    // reset by mistake.
    PowerWindow expected(WindowKind::polygon);
    expected.points = lasso.points;
    expected.invert = expected.highlight = true;
    expected.enabled = false;
    EXPECT_EQ(after->windows[0], expected);
    EXPECT_EQ(mask_window::reset(shapes({WindowKind::polygon}, std::nullopt)), std::nullopt);
}

// A visible panel together with the settings it has reported, oldest first. It plays the owner's
// part, so the panel's value after an action is the one that made the round trip.
struct ShownPanel {
    // Must stay the first member: members are initialised in declaration order, and Qt needs the
    // application object before a widget is constructed. The comma expression makes the call and
    // yields true.
    bool made = (widgetApplication(), true);
    MaskWindowPanel panel;
    std::vector<WindowSettings> reports;

    ShownPanel()
    {
        panel.resize(900, 260);
        // The owner stores the edit and hands the value back, as the application does.
        panel.changed = [this](const WindowSettings& s) {
            reports.push_back(s);
            panel.setValue(s);
        };
        panel.show();
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    // Gives the transform texts first and the feather texts after them; the expected lists rely on
    // that order.
    QStringList fieldTexts() const
    {
        QStringList texts;
        for (ScrubField* f : panel.transformFields())
            texts << f->text();
        for (ScrubField* f : panel.softFields())
            texts << f->text();
        return texts;
    }
};

// Given no more than its minimum width, every feather field stands inside the inner frame, Left and
// Right apart, and every transform field inside the box.
TEST(MaskWindowPanel, AtItsLeastWidthTheFieldsStayInsideTheirFrames)
{
    ShownPanel shown;
    MaskWindowPanel& panel = shown.panel;
    panel.resize(panel.minimumSizeHint().width(), 255);
    // Lets the pending layout work from the resize run before positions are measured.
    QApplication::processEvents();
    // Maps the field's corner into the frame's coordinates and compares rectangles; touching the
    // frame's edge still counts as inside. The frame must be an ancestor of the field, as mapTo
    // requires.
    const auto within = [](const QWidget* field, const QWidget* frame) {
        return QRect(QPoint(), frame->size()).contains(QRect(field->mapTo(frame, QPoint()), field->size()));
    };
    // Found by going two parents up from the first feather field, so a change in the nesting of
    // these widgets must be followed here.
    QWidget* inner = panel.softFields()[0]->parentWidget()->parentWidget();
    for (ScrubField* field : panel.softFields())
        EXPECT_TRUE(within(field, inner)) << field->accessibilityLabel().toStdString();
    // Global coordinates let two fields be compared even if they have different parents.
    const auto leftEdge = [](const QWidget* w) { return w->mapToGlobal(QPoint()).x(); };
    EXPECT_LT(leftEdge(panel.softFields()[2]) + panel.softFields()[2]->width(), leftEdge(panel.softFields()[3]));
    for (ScrubField* field : panel.transformFields())
        EXPECT_TRUE(within(field, panel.box())) << field->accessibilityLabel().toStdString();
}

TEST(MaskWindowPanel, WithNoShapesEveryFieldShowsItsDefaultDisabled)
{
    ShownPanel shown;
    EXPECT_TRUE(shown.panel.rows().empty());
    EXPECT_TRUE(shown.panel.hint()->isVisible());
    EXPECT_EQ(shown.panel.hint()->text(), "Click a shape above to add it");
    EXPECT_EQ(shown.fieldTexts(),
              (QStringList{"50.0", "50.0", "50.0", "50.0", "0.0", "100.0", "1.25", "1.25", "1.25", "1.25"}));
    for (ScrubField* f : shown.panel.transformFields()) {
        EXPECT_FALSE(f->isEnabled());
        // Style and palette are settled when a widget is polished, so this comes before the colour
        // is read.
        f->ensurePolished();
        EXPECT_EQ(f->palette().color(QPalette::Disabled, QPalette::Text).rgba(),
                  platform::ui::tertiaryLabelColor().rgba());
    }
    for (ScrubField* f : shown.panel.softFields())
        EXPECT_FALSE(f->isEnabled());
    EXPECT_EQ(shown.panel.edgeLabels()[0]->text(), "Top");
}

TEST(MaskWindowPanel, AddSelectToggleAndDeleteThroughTheRows)
{
    ShownPanel shown;
    // Fatal on a mismatch, since index 4 is read next.
    ASSERT_EQ(shown.panel.addButtons().size(), 5u);
    EXPECT_EQ(shown.panel.addButtons()[4]->toolTip(), "Add a Lasso shape");
    shown.panel.addButtons()[0]->click();
    shown.panel.addButtons()[1]->click();
    ASSERT_EQ(shown.reports.size(), 2u);
    EXPECT_EQ(shown.panel.value().selected, 1);
    ASSERT_EQ(shown.panel.rows().size(), 2u);
    EXPECT_TRUE(shown.panel.rows()[1]->isVisible());
    // The first row's top is mapped into the box, and the hint has to start at least two row
    // heights below it.
    EXPECT_GE(shown.panel.hint()->y() - shown.panel.rows()[0]->mapTo(shown.panel.box(), QPoint()).y(),
              2 * shown.panel.rows()[0]->height())
        << "the hint sits under both rows";
    EXPECT_EQ(shown.panel.rows()[1]->nameLabel()->text(), "Circle 1");
    EXPECT_TRUE(shown.panel.rows()[1]->isSelected());
    EXPECT_EQ(shown.panel.edgeLabels()[0]->text(), "Feather") << "a circle has one feather";
    EXPECT_TRUE(shown.panel.softFields()[0]->isEnabled());
    EXPECT_FALSE(shown.panel.softFields()[1]->isEnabled());

    // Runs the pending events, so the rows have their final size before a press is aimed at the
    // middle of one.
    QTest::qWait(0);
    // This pointer is used for a second press after the selection has changed, so the test relies
    // on the row widget outliving that change.
    MaskWindowRow* first = shown.panel.rows()[0];
    // No release follows: the press alone has to select the row.
    press(first, {first->width() / 2.0, first->height() / 2.0});
    ASSERT_EQ(shown.reports.size(), 3u);
    EXPECT_EQ(shown.reports[2].selected, 0);
    EXPECT_EQ(shown.panel.edgeLabels()[0]->text(), "Top");
    for (ScrubField* f : shown.panel.softFields())
        EXPECT_TRUE(f->isEnabled()) << "a rectangle has four";
    press(first, {first->width() / 2.0, first->height() / 2.0});
    EXPECT_EQ(shown.reports.size(), 3u) << "the selected row again reports nothing";

    // The toggle acts on the row that owns the button, index 1, while index 0 stays selected.
    shown.panel.rows()[1]->eye()->click();
    ASSERT_EQ(shown.reports.size(), 4u);
    EXPECT_FALSE(shown.panel.value().windows[1].enabled);
    EXPECT_EQ(shown.panel.value().selected, 0) << "toggles keep the selection";
    EXPECT_EQ(shown.panel.rows()[1]->nameLabel()->palette().color(QPalette::WindowText),
              platform::ui::tertiaryLabelColor());
    shown.panel.rows()[0]->invert()->click();
    EXPECT_TRUE(shown.panel.value().windows[0].invert);
    EXPECT_TRUE(shown.panel.rows()[0]->invert()->isChecked());

    shown.panel.rows()[0]->trash()->click();
    // Six reports so far: two adds, one selection, the eye, the invert toggle and this delete.
    ASSERT_EQ(shown.reports.size(), 6u);
    EXPECT_EQ(shown.panel.value().windows.size(), 1u);
    EXPECT_EQ(shown.panel.value().selected, 0) << "the circle took the deleted rectangle's place";
    // Gives work put off by the delete click a turn of the event loop before the rows are counted.
    QTest::qWait(0);
    ASSERT_EQ(shown.panel.rows().size(), 1u);
    EXPECT_EQ(shown.panel.rows()[0]->nameLabel()->text(), "Circle 1");
}

TEST(MaskWindowPanel, FieldsCommitIntoTheSelectedShapeAndResetRestores)
{
    ShownPanel shown;
    shown.panel.addButtons()[0]->click();
    ScrubField* scale = shown.panel.transformFields()[0];
    // Setting the text and calling action() stands in for typing a number and committing it.
    scale->setText("12,5");
    scale->action();
    EXPECT_EQ(shown.panel.value().windows[0].size, 12.5);
    EXPECT_EQ(scale->text(), "12.5");
    ScrubField* right = shown.panel.softFields()[3];
    right->setText("250");
    // 250 is clamped to 100, and the field is rewritten from the stored number, so it reads 100.00
    // instead of the typed text.
    right->action();
    EXPECT_EQ(shown.panel.value().windows[0].soft[3], 100);
    EXPECT_EQ(right->text(), "100.00");
    const size_t before = shown.reports.size();
    shown.panel.resetButton()->click();
    ASSERT_EQ(shown.reports.size(), before + 1);
    // Only transform and feather values were edited, so after the reset the shape equals a new
    // one.
    EXPECT_EQ(shown.panel.value().windows[0], PowerWindow(WindowKind::linear));

    WindowSettings none = shown.panel.value();
    none.selected.reset();
    // Clears the selection from the owner's side. The count checked below then covers both the
    // reset click and the field commit.
    shown.panel.setValue(none);
    shown.panel.resetButton()->click();
    scale->setText("70");
    scale->action();
    EXPECT_EQ(shown.reports.size(), before + 1) << "no selection: no report";
    EXPECT_EQ(scale->text(), "50.0") << "the field is put back";
}

TEST(MaskWindowPanel, AFieldBeingTypedIntoKeepsItsTextThroughASync)
{
    ShownPanel shown;
    shown.panel.addButtons()[0]->click();
    ScrubField* x = shown.panel.transformFields()[2];
    // A press and release at the same point, with no move between, opens the field for typing
    // instead of scrubbing it.
    press(x, {10, 5});
    release(x, {10, 5});
    ASSERT_TRUE(x->isTyping());
    x->setText("6");
    // Toggling another control makes a report, which comes back through setValue while the field
    // is open. The uncommitted 6 has to survive that refresh.
    shown.panel.rows()[0]->highlight()->click();
    EXPECT_TRUE(shown.panel.value().windows[0].highlight);
    EXPECT_EQ(x->text(), "6");
    EXPECT_EQ(shown.panel.transformFields()[3]->text(), "50.0");
}

} // namespace
