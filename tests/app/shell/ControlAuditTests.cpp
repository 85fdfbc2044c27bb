/*
 * Builds small widget trees, lets the audit walk them and compares the lines it collects with the
 * expected text. A control is listed when it has no tip, or when both its title and its accessible
 * name are empty. The walk appends to a list given by the caller, and the report then turns that
 * list into a counted block of text.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/shell/ControlAudit.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

namespace audit_fixture {
// Neither class has the Q_OBJECT macro, so Qt's meta-object would call them QWidget and
// QPushButton. They show that the audit takes the C++ type's name and leaves out the namespace.
class PanelBox : public QWidget { };
class ToolButton : public QPushButton { };
} // namespace audit_fixture

// Starts from an empty path, which is why the expected places begin with "/QWidget".
std::vector<std::string> auditOf(const QWidget& root)
{
    std::vector<std::string> lines;
    ControlAudit::walk(&root, "", lines);
    return lines;
}

// The parent takes ownership, so the control is deleted together with the root widget of the test.
template<typename Control> Control* add(QWidget& parent, const QString& tip, const QString& name)
{
    auto* control = new Control;
    control->setParent(&parent);
    control->setToolTip(tip);
    control->setAccessibleName(name);
    return control;
}

} // namespace

TEST(ControlAudit, ListsEachControlWithoutATipOrAnyName)
{
    testing_support::widgetApplication();
    // An empty list of lines means that the audit must find nothing to report.
    struct Case {
        const char* what;
        std::function<void(QWidget&)> make;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"button with tip and title", [](QWidget& w) { add<QPushButton>(w, "Play", "")->setText("Play"); }, {}},
        {"slider with tip and name", [](QWidget& w) { add<QSlider>(w, "Gain", "Gain"); }, {}},
        {"button without tip",
         [](QWidget& w) { add<QPushButton>(w, "", "Stop")->setText("Stop"); },
         {"QPushButton title='Stop' tip='' name='Stop' in /QWidget"}},
        {"slider with only a tip",
         [](QWidget& w) { add<QSlider>(w, "Lift", ""); },
         {"QSlider title='' tip='Lift' name='' in /QWidget"}},
        {"editable field without tip",
         [](QWidget& w) { add<QLineEdit>(w, "", ""); },
         {"QLineEdit title='' tip='' name='' in /QWidget"}},
        {"read-only field is a label", [](QWidget& w) { add<QLineEdit>(w, "", "")->setReadOnly(true); }, {}},
        {"labels are not controls", [](QWidget& w) { new QLabel("Gamma", &w); }, {}},
        {"pop-up's title is its item",
         [](QWidget& w) {
             auto* popUp = add<QComboBox>(w, "", "");
             // The first item added to an empty combo box becomes the current one, and its text
             // serves as the title.
             popUp->addItem("Rec. 709");
         },
         {"QComboBox title='Rec. 709' tip='' name='' in /QWidget"}},
        {"a scroll view's own scroll bars",
         [](QWidget& w) {
             auto* scroll = new QScrollArea(&w);
             // setWidget() puts the content under the viewport, a plain QWidget. The expected path
             // therefore has two QWidget steps after QScrollArea: viewport, then content.
             scroll->setWidget(new QWidget);
             scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
             // This bare button must be the only line, which shows that the walk passes over the
             // scroll bars yet still enters the content.
             new QPushButton(scroll->widget());
         },
         {"QPushButton title='' tip='' name='' in /QWidget/QScrollArea/QWidget/QWidget"}},
        {"a tab bar's scroll arrows",
         [](QWidget& w) {
             auto* tabs = new QTabBar(&w);
             tabs->setUsesScrollButtons(true);
             for (int tab = 0; tab < 30; ++tab)
                 tabs->addTab("Tab");
             // Thirty tabs do not fit into 50 pixels, so the arrows are needed. Qt creates them
             // itself as child buttons, and they must not be listed.
             tabs->resize(50, 20);
         },
         {}},
    };
    for (const Case& c : cases) {
        // A new root for each case keeps controls of an earlier case out of the result.
        QWidget root;
        c.make(root);
        EXPECT_EQ(auditOf(root), c.lines) << c.what;
    }
}

TEST(ControlAudit, PathsNameEveryAncestorByItsOwnType)
{
    testing_support::widgetApplication();
    audit_fixture::PanelBox root;
    auto* inner = new QWidget(&root);
    auto* tool = new audit_fixture::ToolButton;
    tool->setParent(inner);
    // A control inside a control is walked too.
    auto* nested = new QPushButton(tool);
    nested->setToolTip("Nested");
    std::vector<std::string> lines;
    ControlAudit::walk(&root, "tab:Color", lines);
    // A parent's line comes before those of its children, and the starting path is put in front
    // unchanged.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "ToolButton title='' tip='' name='' in tab:Color/PanelBox/QWidget",
                  "QPushButton title='' tip='Nested' name='' in tab:Color/PanelBox/QWidget/ToolButton"}));
    // The report opens with the count and ends each line, the last included, with a line break. An
    // empty list still gives the count line.
    EXPECT_EQ(ControlAudit::report(lines), "AUDIT 2 controls\nAUDIT " + lines[0] + "\nAUDIT " + lines[1] + "\n");
    EXPECT_EQ(ControlAudit::report({}), "AUDIT 0 controls\n");
}
