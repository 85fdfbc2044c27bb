/*
 * Checks that the wheel over a control edits it only when it has the focus, and otherwise scrolls
 * the column around it. Each case builds a fresh Column, sends one wheel step to a control and
 * then compares the control's value and the scroll position. The table of controls lets one test
 * body serve four widget types.
 */
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include <gtest/gtest.h>

#include "platform/ui/WheelGuard.hpp"
#include "tests/support/Scrolls.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using testing_support::scrollOver;

// A column taller than its scroll area, with a pop-up, a slider, a spin box and a text field at its
// top, each holding a value in the middle of its range.
struct Column {
    // The controls start without a parent. The layout hands them to the content widget and the
    // area takes that over, so destroying the area frees them all.
    QScrollArea area;
    QComboBox* popup = new QComboBox;
    QSlider* slider = new QSlider(Qt::Horizontal);
    QDoubleSpinBox* spin = new QDoubleSpinBox;
    QLineEdit* field = new QLineEdit("1.50");

    Column()
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        popup->addItems({"A", "B", "C"});
        // The middle entry leaves room both ways, so a stray step in either direction would show
        // as a change.
        popup->setCurrentIndex(1);
        slider->setRange(0, 100);
        slider->setValue(50);
        spin->setValue(5);
        for (QWidget* control : std::initializer_list<QWidget*>{popup, slider, spin, field})
            layout->addWidget(control);
        layout->addStretch();
        // At 2000 pixels in an area 200 high there is always somewhere to scroll. The resizable
        // setting below fits the width but respects this minimum.
        content->setMinimumHeight(2000);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(240, 200);
        area.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
        QApplication::processEvents();
        // The window gives its first control the focus when it shows.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
    }

    int scrolled() const { return area.verticalScrollBar()->value(); }
};

// Plain function pointers suffice because the lambdas capture nothing. They take the Column as an
// argument since each case makes a new one.
struct Control {
    const char* name;
    QWidget* (*widget)(Column&);
    QString (*value)(Column&);
};

const Control kControls[] = {
    {"pop-up", [](Column& c) -> QWidget* { return c.popup; }, [](Column& c) { return c.popup->currentText(); }},
    {"slider", [](Column& c) -> QWidget* { return c.slider; },
     [](Column& c) { return QString::number(c.slider->value()); }},
    {"spin box", [](Column& c) -> QWidget* { return c.spin; }, [](Column& c) { return c.spin->text(); }},
    {"text field", [](Column& c) -> QWidget* { return c.field; }, [](Column& c) { return c.field->text(); }},
};

TEST(WheelGuard, AScrollOverAControlWithoutFocusScrollsTheColumnAndEditsNothing)
{
    testing_support::widgetApplication();
    // Must stay a named local: an unnamed temporary would be destroyed at the end of this
    // statement, before any scroll.
    const platform::ui::WheelGuard guard;
    for (const Control& control : kControls) {
        Column column;
        QWidget* widget = control.widget(column);
        const QString value = control.value(column);
        scrollOver(widget, -1);
        EXPECT_EQ(control.value(column), value) << control.name;
        EXPECT_GT(column.scrolled(), 0) << control.name << ": the column scrolls instead";
        EXPECT_FALSE(widget->hasFocus()) << control.name << ": a scroll gives no focus";
    }
}

TEST(WheelGuard, AControlWithTheFocusTakesTheScroll)
{
    testing_support::widgetApplication();
    const platform::ui::WheelGuard guard;
    Column column;
    column.area.activateWindow();
    column.popup->setFocus();
    // Focus arrives only once the window is active, which can take several turns of the event
    // loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return column.popup->hasFocus(); }));
    scrollOver(column.popup, -1);
    // One step down moves from B, index 1, to C, and the column stays at the top.
    EXPECT_EQ(column.popup->currentText(), "C");
    EXPECT_EQ(column.scrolled(), 0);
}

} // namespace
