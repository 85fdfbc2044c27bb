/*
 * Checks how a folder of LUT files becomes a nested menu, and how a shown percentage becomes a
 * stored intensity. The folder tests build real directory trees, pass the root to lutEntries and
 * walk the result, where a file entry carries its path and a folder entry carries children and no
 * path. The intensity test needs no files.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "app/inspector/LutMenu.hpp"
#include "tests/support/TempDir.hpp"

namespace {

TEST(LutMenu, ListsCubeFilesAndFoldersThatHoldAnyInNaturalOrder)
{
    testing_support::TempDir folder;
    std::filesystem::create_directories(folder / "Looks 10");
    std::filesystem::create_directories(folder / "Looks 9");
    std::filesystem::create_directories(folder / "Empty");
    std::filesystem::create_directories(folder / ".hidden");
    for (const char* name :
         {"b.cube", "A.CUBE", "notes.txt", ".secret.cube", "Looks 10/warm.cube", "Looks 9/cold.cube", ".hidden/x.cube"})
        std::ofstream(folder / name) << "LUT_3D_SIZE 2\n";
    const std::vector<inspector::LutMenuEntry> entries = inspector::lutEntries(folder.path());
    std::vector<QString> titles;
    for (const auto& entry : entries)
        titles.push_back(entry.title);
    // Letter case does not affect the order, and digits compare as numbers, so 9 precedes 10.
    // Titles drop the extension; the empty folder, the text file and names starting with a dot are
    // left out.
    EXPECT_EQ(titles, (std::vector<QString>{"A", "b", "Looks 9", "Looks 10"}));
    EXPECT_EQ(entries[0].file, folder / "A.CUBE");
    ASSERT_EQ(entries[3].children.size(), 1u);
    EXPECT_EQ(entries[3].children[0].title, "warm");
    EXPECT_FALSE(entries[3].file);
    // A folder that does not exist gives an empty menu, not an exception.
    EXPECT_TRUE(inspector::lutEntries(folder / "missing").empty());
}

TEST(LutMenu, AFolderThatLinksToItselfEndsAtTheDepthBound)
{
    testing_support::TempDir folder;
    std::filesystem::create_directories(folder / "loop");
    std::ofstream(folder / "loop" / "deep.cube") << "LUT_3D_SIZE 2\n";
    // The link points at its own parent, so following it without a bound would never end.
    std::filesystem::create_directory_symlink(folder.path() / "loop", folder / "loop" / "again");
    const std::vector<inspector::LutMenuEntry> entries = inspector::lutEntries(folder.path());
    int depth = 0;
    const std::vector<inspector::LutMenuEntry>* level = &entries;
    // The walk follows first entries only, which works because "again" sorts before "deep".
    while (!level->empty() && !level->front().children.empty()) {
        level = &level->front().children;
        ++depth;
    }
    EXPECT_LE(depth, inspector::kMaxLutFolderDepth + 1);
    // Reaching the second level shows that links are followed and not simply skipped.
    EXPECT_GE(depth, 2);
}

TEST(LutMenu, ShownPercentagesStoreAnIntensityBetweenNoneAndAll)
{
    // The percentage is divided by 100 and held within 0 to 1.
    EXPECT_DOUBLE_EQ(inspector::lutIntensity(55.5), 0.555);
    EXPECT_EQ(inspector::lutIntensity(150), 1.0);
    EXPECT_EQ(inspector::lutIntensity(-3), 0.0);
}

} // namespace
