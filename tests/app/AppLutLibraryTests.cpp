// The controller's LUTs tab: rows and folder rows of the library, toggling a folder, the in-use
// marks of a grade with two LUTs, the hover preview on the selected or an extra flow, importing;
// and the pictures of the LUTs tab and of the wipe over the player.

#include <QApplication>
#include <QMouseEvent>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/flow/FlowCard.hpp"
#include "app/flow/FlowColumn.hpp"
#include "app/library/LutFolderRow.hpp"
#include "app/library/StillStore.hpp"
#include "app/shell/App.hpp"
#include "core/model/CubeLUT.hpp"
#include "platform/defaults/Defaults.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Size 2 means 2 x 2 x 2 = 8 rows with red changing fastest. Each row gives its own corner back,
// so this is the identity LUT: it loads but leaves the colours as they are.
const char* const kCube = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

// Missing parent folders are created and existing ones are no error. The stream is a temporary, so
// the file is written and closed when the function returns.
void touch(const fs::path& file, const std::string& text = kCube)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The file also serves as the shown name, which is enough for tests that match a LUT by its file.
Flow lutFlow(const std::string& file, double intensity)
{
    Flow flow;
    flow.name = "Look";
    flow.tools = {Flow::lut};
    flow.settings.lut = CustomLUT{file, file, intensity, std::nullopt};
    return flow;
}

// The files come in the order of the list. A LUT inside a closed folder has no row and so is
// missing here.
std::vector<std::string> rowFiles(const AppDelegate& app)
{
    std::vector<std::string> files;
    for (const auto& [file, row] : app.lutRows)
        files.push_back(file);
    return files;
}

// Walks the layout because it holds LUT rows and folder rows mixed; the cast gives null for other
// widgets and for items without one, and those are skipped.
std::vector<LutFolderRow*> folderRows(const AppDelegate& app)
{
    std::vector<LutFolderRow*> rows;
    for (int i = 0; i < app.lutList->boxLayout()->count(); ++i)
        if (auto* row = dynamic_cast<LutFolderRow*>(app.lutList->boxLayout()->itemAt(i)->widget()))
            rows.push_back(row);
    return rows;
}

struct AppLutLibraryTest : testing::Test {
    // Tests of one program may run at once: each lays out its own library and defaults.
    TempDir home;
    // The variables are set while the fixture is built, after home and before SetUp, so
    // CubeLUT::folder() already points into the temporary folder when the files are laid out.
    ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / "config").string()};

    void SetUp() override
    {
        widgetApplication();
        // One file at the top, two in a folder within a folder and one in a plain folder, so that
        // each kind of row can appear.
        for (const char* file :
             {"Top.cube", "Film/Kodak/2383-1a2b3c4d.cube", "Film/Kodak/Vision.cube", "Looks/Teal.cube"})
            touch(CubeLUT::folder() / file);
    }
    // Builds the menu and the main window directly, without applicationDidFinishLaunching. A
    // second call gives a separate controller that shares only what is stored in the files and
    // defaults.
    std::unique_ptr<AppDelegate> launch()
    {
        auto app = std::make_unique<AppDelegate>();
        app->makeMenu();
        app->makeMainWindow();
        return app;
    }
};

TEST_F(AppLutLibraryTest, ClosedFoldersShowTheirCountAndTogglingOneStoresItAndRebuilds)
{
    const auto app = launch();
    EXPECT_EQ(rowFiles(*app), std::vector<std::string>{"Top.cube"});
    const std::vector<LutFolderRow*> folders = folderRows(*app);
    ASSERT_EQ(folders.size(), 2u) << "Film/Kodak has its own row, Film none";
    EXPECT_EQ(folders[0]->accessibleName(), "Film \u203a Kodak");
    EXPECT_EQ(folders[1]->accessibleName(), "Looks");
    ASSERT_TRUE(folders[0]->toggle);
    // Toggling rebuilds the list, so the pointers in folders are not used after this call; the
    // rows are read from lutRows again.
    folders[0]->toggle();
    EXPECT_EQ(rowFiles(*app),
              (std::vector<std::string>{"Top.cube", "Film/Kodak/2383-1a2b3c4d.cube", "Film/Kodak/Vision.cube"}));
    // The title loses the suffix, "2383-1a2b3c4d" becoming "2383", while the payload keeps the
    // whole path, which is needed to find the file.
    EXPECT_EQ(app->lutRows[1].second->titleLabel()->text(), "2383");
    EXPECT_EQ(app->lutRows[1].second->payload(), "lut-file:Film/Kodak/2383-1a2b3c4d.cube");
    // The indent is one step of 18 although the file lies two folders deep, because Film/Kodak is
    // a single folder row.
    EXPECT_EQ(app->lutRows[1].second->indent(), 18);
    EXPECT_EQ(app->lutRows[0].second->indent(), 0);
    // What is stored is the path with its slash, not the form with the angle mark that the row
    // shows.
    const auto stored = platform::Defaults::standard().arrayValue("OpenLUTFolders");
    ASSERT_TRUE(stored && stored->size() == 1);
    EXPECT_EQ(*(*stored)[0].get<std::string>(), "Film/Kodak");

    const auto again = launch();
    EXPECT_EQ(rowFiles(*again).size(), 3u) << "the open folders are kept";
}

TEST_F(AppLutLibraryTest, RowsOfTheLUTsTheClipUsesAreLit)
{
    const auto app = launch();
    // Setting the folders does not rebuild anything by itself; reloadLUTs below does. Looks has to
    // be open, or Teal would have no row that could be lit.
    app->openLUTFolders = {"Film/Kodak", "Looks"};
    // The reference points into project.clips, so changes made through it reach the controller. It
    // holds only as long as that vector is not resized.
    ClipRecord& clip = app->project.clips[size_t(app->current())];
    clip.grade.flows = std::vector<Flow>{lutFlow("Looks/Teal.cube", 1), lutFlow("Top.cube", 0.5)};
    (*clip.grade.flows)[1].bypassed = true;
    app->reloadLUTs();
    std::vector<std::string> lit;
    for (const auto& [file, row] : app->lutRows)
        if (row->lit())
            lit.push_back(file);
    // The order is that of the rows, not of the flows: of Top, 2383, Vision and Teal the first and
    // the last are lit. Top counts although its flow is bypassed.
    EXPECT_EQ(lit, (std::vector<std::string>{"Top.cube", "Looks/Teal.cube"}));
}

TEST_F(AppLutLibraryTest, HoveringPreviewsOnTheSelectedFlowAtItsIntensityOrOnAnExtraFlow)
{
    const auto app = launch();
    ClipRecord& clip = app->project.clips[size_t(app->current())];
    clip.grade.flows = std::vector<Flow>{lutFlow("Top.cube", 0.4)};
    // A copy of the grade, to compare with after the preview, which has to work on hoverGrade
    // alone.
    const Grade before = clip.grade;
    const lut_library::Entry teal{"Looks/Teal.cube", "Teal", "Looks"};
    app->selectedFlow = 0;
    app->previewLUT(teal);
    ASSERT_TRUE(app->hoverGrade);
    ASSERT_EQ(app->hoverGrade->flows->size(), 1u);
    // The file and name come from the hovered entry, but 0.4 is kept from the LUT it takes the
    // place of.
    EXPECT_EQ((*app->hoverGrade->flows)[0].settings.lut, (CustomLUT{"Looks/Teal.cube", "Teal", 0.4, std::nullopt}));
    EXPECT_EQ(clip.grade, before) << "the project is not touched";

    app->selectedFlow = -1;
    // With no flow selected there is no intensity to take over, so the preview adds a second flow
    // at 1.0 and leaves the first in place.
    app->previewLUT(teal);
    ASSERT_EQ(app->hoverGrade->flows->size(), 2u);
    const Flow& extra = (*app->hoverGrade->flows)[1];
    EXPECT_EQ(extra.tools, std::vector<std::string>{Flow::lut});
    EXPECT_EQ(extra.settings.lut->intensity, 1.0);

    app->previewLUT(lut_library::Entry{"Gone.cube", "Gone", ""});
    EXPECT_FALSE(app->hoverGrade) << "a LUT that does not load ends the preview";
    // A preview is set up again first, so that the empty entry after it has something to clear.
    app->previewLUT(teal);
    app->previewLUT(std::nullopt);
    EXPECT_FALSE(app->hoverGrade);
}

TEST_F(AppLutLibraryTest, DoubleClickingARowWithoutASelectedFlowPutsTheLUTOnANewFlow)
{
    const auto app = launch();
    ClipRecord& clip = app->project.clips[size_t(app->current())];
    // The list is present but empty, so the LUT can land only on a flow that opening the row
    // creates.
    clip.grade.flows = std::vector<Flow>{};
    app->selectedFlow = -1;
    ASSERT_FALSE(app->lutRows.empty());
    ASSERT_EQ(app->lutRows[0].first, "Top.cube");
    app->lutRows[0].second->open();
    ASSERT_TRUE(clip.grade.flows);
    ASSERT_EQ(clip.grade.flows->size(), 1u);
    ASSERT_TRUE((*clip.grade.flows)[0].settings.lut);
    EXPECT_EQ((*clip.grade.flows)[0].settings.lut->file, "Top.cube");
    app->updateLUTsInUse();
    EXPECT_TRUE(app->lutRows[0].second->lit()) << "the row of a LUT in use is lit";
}

TEST_F(AppLutLibraryTest, ALUTFromTheLibraryIsStoredUnderItsShownName)
{
    const auto app = launch();
    ClipRecord& clip = app->project.clips[size_t(app->current())];
    clip.grade.flows = std::vector<Flow>{Flow(), Flow()};
    // Selecting the clip also selects its first flow, so the row opened below fills flow 0 and
    // leaves flow 1 for the drop.
    app->select(clip.id);
    ASSERT_EQ(app->selectedFlow, 0);
    ASSERT_EQ(app->lutRows.at(0).first, "Top.cube");
    app->lutRows[0].second->open();
    EXPECT_EQ(clip.grade.flows->at(0).settings.lut->name, "Top") << "opened from its row";
    FlowCard* second = app->flowDocument->columns().at(1)->card();
    // The text is the same as the payload of that file's row, so this takes the way of a drag from
    // the list, without needing its folder to be open.
    ASSERT_TRUE(second->receive("lut-file:Film/Kodak/2383-1a2b3c4d.cube"));
    EXPECT_EQ(clip.grade.flows->at(1).settings.lut,
              (CustomLUT{"Film/Kodak/2383-1a2b3c4d.cube", "2383", 1.0, std::nullopt}))
        << "dropped on a card, without its install suffix";
}

TEST_F(AppLutLibraryTest, ImportingAGoodAndABadFileReportsBoth)
{
    const auto app = launch();
    // The chosen files lie outside the library, so a row titled Warm can come only from the
    // import.
    TempDir chosen;
    touch(chosen / "Warm.cube");
    touch(chosen / "bad.cube", "not a LUT");
    app->importLUTFiles({chosen / "Warm.cube", chosen / "bad.cube"});
    EXPECT_EQ(app->status->text(), "1 LUT imported \u00b7 could not read bad.cube");
    bool shown = false;
    for (const auto& [file, row] : app->lutRows)
        shown = shown || row->titleLabel()->text() == "Warm";
    EXPECT_TRUE(shown) << "the list is rebuilt with the new LUT";
    TempDir empty;
    touch(empty / "readme.txt");
    // A folder is searched for LUTs: readme.txt is passed over without being reported, unlike
    // bad.cube, which was chosen by name and could not be read.
    app->importLUTFiles({empty.path()});
    EXPECT_EQ(app->status->text(), "0 LUTs imported");
}

TEST_F(AppLutLibraryTest, AnEmptyLibrarySaysHowToImport)
{
    // The folder itself is removed after SetUp filled it, so the launch has to cope with a missing
    // library, not just an empty one.
    fs::remove_all(CubeLUT::folder());
    const auto app = launch();
    ASSERT_EQ(app->lutList->boxLayout()->count(), 1);
    auto* hint = dynamic_cast<QLabel*>(app->lutList->boxLayout()->itemAt(0)->widget());
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), "No LUTs yet. Import .cube files or folders with +.");
    EXPECT_TRUE(app->lutRows.empty());
}

TEST_F(AppLutLibraryTest, TheLUTsTabAndTheWipeAreKeptAsPictures)
{
    // The open folder is stored before the launch, since building the window reads it.
    platform::Defaults::standard().set("OpenLUTFolders", platform::Defaults::Array{"Film/Kodak"});
    const auto app = launch();
    app->setStills(true);
    app->showStillsTab(1);
    app->window->resize(1720, 1000);
    app->window->show();
    // Showing and resizing take effect through events, so these are handled before the picture is
    // taken.
    QApplication::processEvents();
    app->capture(LUTS_TAB_PICTURE);
    EXPECT_TRUE(fs::exists(LUTS_TAB_PICTURE));

    // The random part gives each run a name of its own, so stills kept under an earlier name do
    // not mix in.
    StillStore::shared().open("Wipe picture " + Uuid::random().string());
    QImage frame(1280, 720, QImage::Format_RGB32);
    // Red rises from 0 at the left to 254 at the right (1279 * 255 / 1280) and blue falls from 255
    // at the top to 1 at the bottom, so each part of the picture shows where it came from.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgb(x * 255 / 1280, 90, 255 - y * 255 / 720));
    const Still still = StillStore::shared().add({}, "Interview A", frame);
    app->showStillsTab(0);
    app->reloadStills(still.id);
    // Setting the check mark sends no click, so toggleWipe is called by hand, after the button has
    // its new state.
    app->wipeButton->setChecked(true);
    app->toggleWipe();
    app->wipeView->setSplit(0.4);
    QApplication::processEvents();
    EXPECT_FALSE(app->wipeView->isHidden());
    app->capture(WIPE_PICTURE);
    EXPECT_TRUE(fs::exists(WIPE_PICTURE));
}

} // namespace
