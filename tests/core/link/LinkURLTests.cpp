/*
 * Tests building and reading the application's own URLs. linkURL joins scheme, host and an
 * optional escaped instance; instance and hasHost search a list of URLs for a host, and parseURL
 * shows the parts separately. The tables settle which URL and which query item win when several
 * could match.
 */
#include <gtest/gtest.h>

#include "core/link/LinkURL.hpp"

using namespace FinalCutLink;

namespace {
constexpr const char* kId = "0B6E3A1C-6F7D-4B5E-9A2F-3C4D5E6F7A8B";
}

TEST(LinkURL, BuildsTheSchemeUrls)
{
    EXPECT_EQ(linkURL(importHost), "quorinpro://import");
    EXPECT_EQ(linkURL(openHost), "quorinpro://open");
    EXPECT_EQ(linkURL(updateHost), "quorinpro://update");
    EXPECT_EQ(linkURL(editorHost), "quorinpro://editor");
    EXPECT_EQ(linkURL(editorHost, kId), std::string("quorinpro://editor?instance=") + kId);
    // The space becomes %20 and the ampersand %26; left bare, the ampersand would end the item and
    // cut the instance down to "a b". The next line reads the value back whole.
    EXPECT_EQ(linkURL(timelineHost, "a b&c"), "quorinpro://timeline?instance=a%20b%26c");
    EXPECT_EQ(instance({linkURL(timelineHost, "a b&c")}, timelineHost), "a b&c");
}

TEST(LinkURL, TheInstanceOfAHost)
{
    using URLs = std::vector<std::string>;
    const std::string editor = std::string("quorinpro://editor?instance=") + kId;
    struct Case {
        const char* what;
        URLs urls;
        const char* host;
        std::optional<std::string> instance;
    };
    // The first URL with the right scheme and host decides, and in it the first instance item,
    // even if that has no value or an empty one. Scheme and host are compared with their letter
    // case. %30 is the digit 0, so %30B6E reads as 0B6E, while a broken escape gives no instance
    // rather than a partly decoded one.
    const Case cases[] = {
        {"plain", {editor}, editorHost, kId},
        {"another item first", {std::string("quorinpro://editor?from=fcp&instance=") + kId}, editorHost, kId},
        {"the first instance item", {editor + "&instance=other"}, editorHost, kId},
        {"percent-decoded", {"quorinpro://editor?instance=%30B6E"}, editorHost, "0B6E"},
        {"a later URL of another host", {"quorinpro://update", editor}, editorHost, kId},
        {"only the first URL of the host", {"quorinpro://editor", editor}, editorHost, std::nullopt},
        // An empty value still names an instance, one that no id check passes: a timeline URL with it
        // then does nothing at all instead of bringing the application to the front.
        {"empty value", {"quorinpro://timeline?instance="}, timelineHost, ""},
        {"empty value first", {"quorinpro://editor?instance=&instance=" + std::string(kId)}, editorHost, ""},
        {"no value", {"quorinpro://timeline?instance"}, timelineHost, std::nullopt},
        {"no query", {"quorinpro://editor"}, editorHost, std::nullopt},
        {"host compared as written", {std::string("quorinpro://Editor?instance=") + kId}, editorHost, std::nullopt},
        {"scheme compared as written", {std::string("QuorinPro://editor?instance=") + kId}, editorHost, std::nullopt},
        {"other scheme", {std::string("https://editor?instance=") + kId}, editorHost, std::nullopt},
        {"malformed escape", {"quorinpro://editor?instance=%G1"}, editorHost, std::nullopt},
        {"truncated escape", {"quorinpro://editor?instance=ab%4"}, editorHost, std::nullopt},
        {"no URLs", {}, editorHost, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(instance(c.urls, c.host), c.instance) << c.what;
}

TEST(LinkURL, HostsArePresentOnlyWithTheScheme)
{
    EXPECT_TRUE(hasHost({"file:///a.fcpxmld", "quorinpro://update"}, updateHost));
    EXPECT_TRUE(hasHost({"quorinpro://import?x=1#top"}, importHost));
    // Without the two slashes there is no host part, so the word after the colon does not count as
    // one.
    EXPECT_FALSE(hasHost({"quorinpro:import"}, importHost));
    EXPECT_FALSE(hasHost({"other://import"}, importHost));
    EXPECT_FALSE(hasHost({"not a url"}, importHost));

    // User, port, path and fragment surround the host and the query here, and none of them may
    // leak into either.
    const auto parts = parseURL("quorinpro://user@open:8080/path?a=1&b&c=x%2By#frag");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, "quorinpro");
    EXPECT_EQ(parts->host, "open");
    using Items = std::vector<std::pair<std::string, std::optional<std::string>>>;
    // An item without an equals sign is kept with no value, and %2B is decoded to a plus after the
    // items have been split.
    EXPECT_EQ(parts->queryItems, (Items{{"a", "1"}, {"b", std::nullopt}, {"c", "x+y"}}));
}
