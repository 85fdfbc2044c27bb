// The LUT library listing (names without install suffixes, hidden files, nested folders, natural
// order), the files an import takes, the import of good and bad files and its status line; and the
// library and folder rows.

#include <QApplication>
#include <QMouseEvent>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/controls/SharedUI.hpp"
#include "app/library/LibraryRow.hpp"
#include "app/library/LutFolderRow.hpp"
#include "app/library/LutImportPanel.hpp"
#include "app/library/LutLibrary.hpp"
#include "core/model/CubeLUT.hpp"
#include "platform/ui/Colors.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using lut_library::Entry;

// A small valid cube: size 2 needs 2 x 2 x 2 = 8 rows, with red changing fastest. Each row equals
// its own grid position, so the table leaves colours unchanged.
const char* const kCube = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

// Creates the missing parent folders first, since opening a file for writing does not. Without a
// text the file is a valid cube.
void touch(const fs::path& file, const std::string& text = kCube)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(LutLibraryTest, InstallSuffixesOfEightHexDigitsAreLeftOutOfNames)
{
    // The suffix is a dash and exactly eight hex digits of either case, at the end of the name.
    // Nine digits, five digits or a letter past f leave the name whole. In "A-B-0123abcd" just the
    // last part goes, and a name that is nothing but a suffix becomes empty.
    const std::vector<std::pair<std::string, std::string>> cases{{"Look-DEADBEEF", "Look"},
                                                                 {"Look-deadbeef", "Look"},
                                                                 {"Look-deadbeef0", "Look-deadbeef0"},
                                                                 {"Look-xyz12345", "Look-xyz12345"},
                                                                 {"A-B-0123abcd", "A-B"},
                                                                 {"Look-12345", "Look-12345"},
                                                                 {"Look-1a2b3c4g", "Look-1a2b3c4g"},
                                                                 {"Kodak 2383-1a2b3c4d", "Kodak 2383"},
                                                                 {"-01234567", ""}};
    for (const auto& [base, name] : cases)
        EXPECT_EQ(lut_library::shownName(base), name) << base;
}

TEST(LutLibraryTest, NaturalOrderIgnoresCaseAndComparesNumbersByValue)
{
    // Character by character "10" would sort before "2"; taken as numbers, 2 comes first.
    EXPECT_TRUE(lut_library::naturalLess("LUT 2", "LUT 10"));
    EXPECT_FALSE(lut_library::naturalLess("LUT 10", "LUT 2"));
    EXPECT_TRUE(lut_library::naturalLess("alpha", "Beta"));
    EXPECT_TRUE(lut_library::naturalLess("Beta", "gamma"));
    EXPECT_TRUE(lut_library::naturalLess("Film", "Film 2"));
    // Names that differ just in case are equivalent: neither is less than the other, as a sort's
    // ordering requires of equal items.
    EXPECT_FALSE(lut_library::naturalLess("a", "A"));
    EXPECT_FALSE(lut_library::naturalLess("A", "a"));
}

TEST(LutLibraryTest, ANestedTreeListsTopLevelFirstThenFoldersInNaturalOrder)
{
    TempDir root;
    // The names cover the filters as well as the order: an upper-case extension is accepted, while
    // another file type, a hidden file and a file in a hidden folder are left out.
    for (const char* file : {"Zeta.cube", "alpha-0123ABCD.cube", "Shout.CUBE", "notes.txt", ".hidden.cube",
                             "Film/Kodak/2383-1a2b3c4d.cube", "Film/Kodak/Vision 10.cube", "Film/Kodak/Vision 9.cube",
                             "Film 10/b.cube", "Film 2/a.cube", ".cache/x.cube", "Looks/Teal.cube"})
        touch(root / file);
    // A folder whose name ends like a LUT file must not be listed as one.
    fs::create_directories(root / "Empty.cube");
    // An entry holds the path below the root, the shown name and the folder. The path keeps the
    // install suffix that the name drops, so it still leads to the file.
    const std::vector<Entry> expected{
        {"alpha-0123ABCD.cube", "alpha", ""},
        {"Shout.CUBE", "Shout", ""},
        {"Zeta.cube", "Zeta", ""},
        {"Film 2/a.cube", "a", "Film 2"},
        {"Film 10/b.cube", "b", "Film 10"},
        {"Film/Kodak/2383-1a2b3c4d.cube", "2383", "Film/Kodak"},
        {"Film/Kodak/Vision 9.cube", "Vision 9", "Film/Kodak"},
        {"Film/Kodak/Vision 10.cube", "Vision 10", "Film/Kodak"},
        {"Looks/Teal.cube", "Teal", "Looks"},
    };
    EXPECT_EQ(lut_library::list(root.path()), expected);
    EXPECT_EQ(lut_library::list(root.path() / "." / "Looks" / ".."), expected) << "the root is standardised";
    // A missing root gives an empty list, not an error.
    EXPECT_TRUE(lut_library::list(root / "missing").empty());
}

TEST(LutLibraryTest, ImportTakesEveryCubeBelowAFolderHiddenOnesIncludedAndOtherItemsAsTheyAre)
{
    TempDir chosen;
    touch(chosen / "set/.hidden.cube");
    touch(chosen / "set/deep/One.CUBE");
    touch(chosen / "set/readme.txt");
    touch(chosen / "single.txt");
    // A folder is searched for cube files at any depth, and hidden ones are taken here although
    // the library listing skips them. Items chosen directly pass through unfiltered, even a text
    // file or a path that does not exist. The results follow the order of the choice.
    const std::vector<fs::path> files =
        lut_library::importedFiles({chosen / "single.txt", chosen / "set", chosen / "gone.cube"});
    EXPECT_EQ(files,
              (std::vector<fs::path>{chosen / "single.txt", chosen / "set/.hidden.cube", chosen / "set/deep/One.CUBE",
                                     chosen / "gone.cube"}));
    touch(chosen / "nothing/readme.txt");
    EXPECT_TRUE(lut_library::importedFiles({chosen / "nothing"}).empty());
}

TEST(LutLibraryTest, AGoodAndABadFileImportOneAndNameTheFailure)
{
    TempDir chosen;
    touch(chosen / "Good Look.cube");
    // The header promises eight rows and one is given, so reading the file has to fail.
    touch(chosen / "bad.cube", "LUT_3D_SIZE 2\n0 0 0\n");
    // The installing step is passed in as a function. The bad file comes second, and its failure
    // must not undo the import of the first.
    const lut_library::ImportResult result = lut_library::importFiles(
        {chosen / "Good Look.cube", chosen / "bad.cube"}, [](const fs::path& file) { CubeLUT::install(file); });
    EXPECT_EQ(result.installed, 1);
    EXPECT_EQ(result.failed, std::vector<std::string>{"bad.cube"});
    EXPECT_EQ(lut_library::statusText(result), "1 LUT imported \u00b7 could not read bad.cube");
    bool listed = false;
    // Looks for one name instead of comparing the whole listing, so other files in the library
    // folder do not matter.
    for (const Entry& entry : lut_library::list(CubeLUT::folder()))
        listed = listed || entry.name == "Good Look";
    EXPECT_TRUE(listed) << "the good file is in the library";

    // Zero takes the plural, and without failures the second half of the line is left out.
    EXPECT_EQ(lut_library::statusText({}), "0 LUTs imported");
    EXPECT_EQ(lut_library::statusText({2, {"a.cube", "b.cube"}}),
              "2 LUTs imported \u00b7 could not read a.cube, b.cube");
}

// Delivers the event straight to the widget before returning, so its effect can be checked on the
// next line. The buttons argument is the state after the event, which is why a release passes
// NoButton.
void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A symbol keeps the size it was made at, whatever its pixel ratio; a larger picture fits 17 points.
TEST(LibraryRowTest, IconsStayAtTheirSymbolSizeAndOnlyLargerPicturesShrink)
{
    widgetApplication();
    // 28 pixels at a ratio of 2 are 14 points, which fits within 17. Comparing raw pixels with 17
    // would wrongly shrink it.
    QImage symbol(28, 28, QImage::Format_ARGB32_Premultiplied);
    symbol.setDevicePixelRatio(2);
    const QImage shown = LibraryRow::iconPicture(symbol);
    EXPECT_EQ(shown.size(), QSize(28, 28));
    EXPECT_EQ(shown.devicePixelRatio(), 2);
    const QImage small(14, 14, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(LibraryRow::iconPicture(small).size(), QSize(14, 14)) << "never scaled up";
    const QImage wide(40, 20, QImage::Format_ARGB32_Premultiplied);
    // The width goes from 40 to 17, and the height of 20 becomes 8.5, which ends as 8.
    EXPECT_EQ(LibraryRow::iconPicture(wide).size(), QSize(17, 8)) << "scaled down in proportion";
}

TEST(LibraryRowTest, AnUnavailableRowIsDimAndIgnoresHoverAndClicksButReportsLeaving)
{
    widgetApplication();
    LibraryRow row("Film Grain", std::nullopt, "grain", false);
    std::vector<bool> hovers;
    int opened = 0;
    row.hover = [&](bool entered) { hovers.push_back(entered); };
    row.open = [&] { ++opened; };
    EXPECT_EQ(row.toolTip(), "Film Grain: not in Quorin Pro yet");
    EXPECT_EQ(row.titleLabel()->palette().color(QPalette::WindowText), platform::ui::tertiaryLabelColor());
    // An enter event is sent by hand, since no real pointer moves over the row.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&row, &enter);
    EXPECT_FALSE(row.hovering());
    mouse(&row, QEvent::MouseButtonDblClick, {5, 5});
    EXPECT_EQ(opened, 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    // The single false comes from the leave event. The enter event was ignored without a report,
    // so the receiver has to cope with a leave that had no enter before it.
    EXPECT_EQ(hovers, std::vector<bool>{false});
}

TEST(LibraryRowTest, AnAvailableRowHoversOpensOnDoubleClickAndCarriesItsPayload)
{
    widgetApplication();
    LibraryRow row("Teal", std::nullopt, "lut-file:Looks/Teal.cube", true);
    std::vector<bool> hovers;
    int opened = 0;
    row.hover = [&](bool entered) { hovers.push_back(entered); };
    row.open = [&] { ++opened; };
    EXPECT_EQ(row.toolTip(), "Double-click to open Teal on the selected flow, or drag it onto a flow");
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.hovering());
    mouse(&row, QEvent::MouseButtonPress, {5, 5});
    // One pixel each way is below Qt's usual drag distance, so the press does not turn into a
    // drag.
    mouse(&row, QEvent::MouseMove, {6, 6});
    mouse(&row, QEvent::MouseButtonRelease, {6, 6}, Qt::NoButton);
    EXPECT_EQ(opened, 0) << "a short press and release does nothing";
    mouse(&row, QEvent::MouseButtonDblClick, {5, 5});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(hovers, std::vector<bool>{true});
    // The drag data carries the payload given to the constructor unchanged, as UTF-8 under the
    // type that names a flow tool.
    EXPECT_EQ(QString::fromUtf8(row.dragData()->data("com.quorinpro.flow-tool")), "lut-file:Looks/Teal.cube");
    EXPECT_EQ(row.iconTint(), platform::ui::calibratedWhite(0.85));
    row.setLit(true);
    EXPECT_EQ(row.iconTint(), accent());
    row.setIndent(18);
    // The indent is added to the row's own left margin: 18 + 8 = 26.
    EXPECT_EQ(row.layout()->contentsMargins().left(), 26);
}

TEST(LutFolderRowTest, APressTogglesAndTheTooltipSaysWhatItWillDo)
{
    widgetApplication();
    LutFolderRow open("Film \u203a Kodak", 3, true);
    LutFolderRow closed("Looks", 1, false);
    // The tooltip names the action a press would take, not the present state, so an open folder
    // offers to close.
    EXPECT_EQ(open.toolTip(), "Close Film \u203a Kodak");
    EXPECT_EQ(closed.toolTip(), "Open Looks");
    int toggles = 0;
    closed.toggle = [&] { ++toggles; };
    // The press alone toggles the folder; no release is sent.
    mouse(&closed, QEvent::MouseButtonPress, {40, 10});
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(closed.height(), 32);
}

} // namespace

namespace {

// The panel is not shown or run. Its accept() is called directly, and the signal count tells
// whether the choice was taken.
TEST(LutImportPanelTest, FilesAndFoldersChosenTogetherAreAcceptedAndNothingChosenIsNot)
{
    widgetApplication();
    TempDir chosen;
    touch(chosen / "One.cube");
    fs::create_directories(chosen / "Set");
    LutImportPanel panel(nullptr);
    panel.setDirectory(QString::fromStdString(chosen.path().string()));
    int accepted = 0;
    QObject::connect(&panel, &QFileDialog::accepted, [&] { ++accepted; });
    // With nothing selected the call must not emit accepted.
    panel.accept();
    EXPECT_EQ(accepted, 0) << "nothing chosen";
    // Selects a folder, not a file; the panel has to return the folder itself and not enter it.
    panel.selectFile(QString::fromStdString((chosen / "Set").string()));
    panel.accept();
    EXPECT_EQ(accepted, 1);
    ASSERT_EQ(panel.chosen().size(), 1u);
    // Both paths are made canonical because a temporary folder may be reached through a symbolic
    // link, which would make equal places compare as different.
    EXPECT_EQ(fs::canonical(panel.chosen()[0]), fs::canonical(chosen / "Set"));
}

} // namespace
