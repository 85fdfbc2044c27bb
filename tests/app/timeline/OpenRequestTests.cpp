/*
 * Checks how a list of opened URLs is reduced to one action with an instance or a file. The table
 * runs each list through OpenRequest::decide and compares kind and instance, and two calls
 * afterwards check the file.
 */
#include <gtest/gtest.h>

#include "app/timeline/OpenRequest.hpp"
#include "core/link/LinkFolder.hpp"
#include "tests/core/link/LinkTestHome.hpp"

namespace {

using Kind = OpenRequest::Action::Kind;

TEST(OpenRequest, FirstRuleThatAppliesDecides)
{
    const std::string id = kUpperId;
    const std::string other = "11111111-2222-3333-4444-555555555555";
    // Rank counts, not position: a timeline link with an instance wins over an editor link before
    // it. A timeline link without the key yields to the editor link, yet an empty "instance="
    // still decides. Of two instances the first is taken, and scheme and action are matched by
    // exact case.
    const struct {
        std::vector<std::string> urls;
        Kind kind;
        std::string instance;
    } cases[] = {
        {{"quorinpro://update", "file:///p/Edit.fcpxmld"}, Kind::loadFile, ""},
        {{"file:///p/a.mov", "quorinpro://import"}, Kind::import, ""},
        {{"quorinpro://editor?instance=" + other, "quorinpro://timeline?instance=" + id}, Kind::linkTimeline, id},
        {{"quorinpro://timeline?instance="}, Kind::linkTimeline, ""},
        {{"quorinpro://timeline", "quorinpro://editor?instance=" + id}, Kind::linkEditor, id},
        {{"quorinpro://editor?x=1&instance=" + id + "&instance=" + other}, Kind::linkEditor, id},
        {{"quorinpro://editor"}, Kind::front, ""},
        {{"quorinpro://update"}, Kind::update, ""},
        {{"quorinpro://open"}, Kind::front, ""},
        {{"QUORINPRO://import"}, Kind::nothing, ""},
        {{"quorinpro://Import"}, Kind::front, ""},
        {{"https://example.com/x.fcpxml", "mailto:a@b"}, Kind::nothing, ""},
        {{}, Kind::nothing, ""},
    };
    for (const auto& c : cases) {
        const auto action = OpenRequest::decide(c.urls);
        EXPECT_EQ(action.kind, c.kind) << c.urls.size() << " " << (c.urls.empty() ? "" : c.urls.front());
        EXPECT_EQ(action.instance, c.instance);
    }
    // The path is percent-decoded, so %20 becomes a space, and the extension matches in upper case
    // too.
    EXPECT_EQ(OpenRequest::decide({"file:///p/My%20Edit.FCPXML"}).file, "/p/My Edit.FCPXML");
    EXPECT_EQ(OpenRequest::decide({"quorinpro://import"}).file, FinalCutLink::incomingTimelineURL());
}

} // namespace
