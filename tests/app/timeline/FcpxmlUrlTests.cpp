/*
 * Checks how file references become local paths and which URLs are accepted as timeline documents.
 * Both tables run case by case and print the reference or URL that failed. A reference that cannot
 * name a local file gives nullopt, so callers have one failure result to handle.
 */
#include <gtest/gtest.h>

#include "app/timeline/FcpxmlUrl.hpp"
#include "app/timeline/FinalCutTimeline.hpp"

using FinalCutTimeline::filePath;

TEST(FcpxmlUrl, TurnsFileUrlsIntoPaths)
{
    // The base names the document itself, so a relative reference resolves against its folder and
    // Info.fcpxml drops out. Query and fragment are cut before percent-decoding, which is why %23
    // survives as a # in the file name.
    const std::optional<std::filesystem::path> base = std::filesystem::path("/projects/Show.fcpxmld/Info.fcpxml");
    const struct {
        const char* reference;
        std::optional<std::string> expected;
    } cases[] = {
        {"file:///Users/me/A%20Clip.mov", "/Users/me/A Clip.mov"},
        {"file://localhost/Volumes/Media/b.mxf", "/Volumes/Media/b.mxf"},
        {"FILE:///x/c%C3%A9.mov", "/x/c\xC3\xA9.mov"},
        {"file:/x/y.mov", "/x/y.mov"},
        {"file:///x/y.mov?query#frag", "/x/y.mov"},
        {"Media/clip%231.mov", "/projects/Show.fcpxmld/Media/clip#1.mov"},
        {"./Media/../Other/c.mov", "/projects/Show.fcpxmld/Other/c.mov"},
        {"/abs/d.mov", "/abs/d.mov"},
        {"https://example.com/e.mov", std::nullopt},
        {"", std::nullopt},
        {"file:///x/%zz.mov", std::nullopt},
        {"file:///x/%4", std::nullopt},
        {"file:///x/nul%00.mov", std::nullopt},
        {"file:///x/bad%FF.mov", std::nullopt},
        {"file:///x/line\nbreak.mov", std::nullopt},
        {"file:relative.mov", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filePath(c.reference, base), c.expected) << c.reference;
}

TEST(FcpxmlUrl, RelativeReferencesNeedABase)
{
    EXPECT_FALSE(filePath("Media/a.mov", std::nullopt));
    EXPECT_EQ(filePath("file:///a.mov", std::nullopt), "/a.mov");
}

TEST(FinalCutTimelineAccepts, TakesFileUrlsOfDocumentsAndBundles)
{
    // The extension matches in any letter case and may be followed by a slash. A plain path
    // without the file scheme is refused, as is a name without the dot.
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"file:///Users/me/Cut.fcpxml", true},   {"file:///Users/me/Cut.FCPXMLD", true},
        {"file:///Users/me/Cut.fcpxmld/", true}, {"file:///Users/me/My%20Cut.FcpXml", true},
        {"file:///Users/me/Cut.xml", false},     {"https://example.com/Cut.fcpxml", false},
        {"/Users/me/Cut.fcpxml", false},         {"file:///Users/me/fcpxml", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinalCutTimeline::accepts(c.url), c.accepted) << c.url;
}
