/*
 * Fills a temporary folder with differently named files and checks which one IntroMedia::find
 * picks. Only Intro.gif in exactly this spelling is chosen; video files and a lower-case intro.gif
 * lead to the drawn animation with an empty file path.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "app/shell/IntroMedia.hpp"
#include "tests/support/TempDir.hpp"

TEST(IntroMedia, TheAnimatedImageElseTheDrawnAnimation)
{
    struct Case {
        std::vector<std::string> files;
        IntroMedia::Kind kind;
        std::string chosen;
    };
    const std::vector<Case> cases{
        {{"Intro.gif", "Intro.mp4"}, IntroMedia::Kind::animatedImage, "Intro.gif"},
        {{"Intro.mov", "Intro.mp4", "Intro.m4v"}, IntroMedia::Kind::drawn, ""},
        {{"intro.gif", "Intro.webm"}, IntroMedia::Kind::drawn, ""},
        {{}, IntroMedia::Kind::drawn, ""},
    };
    for (const Case& c : cases) {
        testing_support::TempDir resources;
        for (const std::string& name : c.files)
            std::ofstream(resources.path() / name) << "x";
        const IntroMedia media = IntroMedia::find(resources.path());
        EXPECT_EQ(media.kind, c.kind) << c.files.size();
        EXPECT_EQ(media.file.filename().string(), c.chosen);
    }
    // A folder of that name is no intro.
    testing_support::TempDir resources;
    // The name alone would match here, so the search has to look at the kind of entry too.
    std::filesystem::create_directory(resources.path() / "Intro.gif");
    EXPECT_EQ(IntroMedia::find(resources.path()).kind, IntroMedia::Kind::drawn);
}
