/*
 * Reads an update feed into items and picks the one to offer. parseVersion links the two steps:
 * parseAppcast keeps only items whose version it accepts, and newestAbove relies on that when it
 * parses the same versions again. Signatures are carried along as text and not checked here.
 */
#include "platform/updater/Appcast.hpp"

#include <charconv>

#include <pugixml.hpp>

namespace platform::updater {

std::optional<std::vector<AppcastItem>> parseAppcast(std::string_view xml, std::string& error)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error = std::string("the update feed is not XML: ") + parsed.description();
        return std::nullopt;
    }
    const pugi::xml_node channel = document.child("rss").child("channel");
    if (!channel) {
        error = "the update feed has no channel";
        return std::nullopt;
    }
    std::vector<AppcastItem> items;
    for (const pugi::xml_node item : channel.children("item")) {
        // pugixml answers for a missing node or attribute with empty text, so an item without an
        // enclosure drops out at the url test below.
        const pugi::xml_node enclosure = item.child("enclosure");
        AppcastItem entry;
        entry.update.archiveUrl = enclosure.attribute("url").as_string();
        entry.update.version = enclosure.attribute("version").as_string();
        entry.update.displayVersion = enclosure.attribute("displayVersion").as_string(entry.update.version.c_str());
        entry.signatureBase64 = enclosure.attribute("signature").as_string();
        if (!entry.update.archiveUrl.empty() && parseVersion(entry.update.version))
            items.push_back(std::move(entry));
    }
    return items;
}

std::optional<std::vector<unsigned long>> parseVersion(std::string_view text)
{
    std::vector<unsigned long> parts;
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        unsigned long value = 0;
        // from_chars accepts no minus sign or leading space here and reports overflow; the end
        // test catches trailing letters. "1.10.2" gives {1, 10, 2}, while "1..2", "1." and "1.2b"
        // give none.
        const auto [end, failure] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || failure != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        parts.push_back(value);
        if (dot == std::string_view::npos)
            return parts;
        text.remove_prefix(dot + 1);
    }
}

namespace {

// Missing trailing parts count as zero, so "1.2" equals "1.2.0".
int compareVersions(std::vector<unsigned long> a, std::vector<unsigned long> b)
{
    const std::size_t length = std::max(a.size(), b.size());
    a.resize(length, 0);
    b.resize(length, 0);
    // Vectors compare part by part as numbers, so 1.10 is above 1.9.
    return a < b ? -1 : (a == b ? 0 : 1);
}

} // namespace

std::optional<AppcastItem> newestAbove(const std::vector<AppcastItem>& items, std::string_view runningVersion)
{
    // An unreadable running version counts as 0, so any item above 0 is newer than it.
    const std::vector<unsigned long> running = parseVersion(runningVersion).value_or(std::vector<unsigned long>{0});
    const AppcastItem* best = nullptr;
    for (const AppcastItem& item : items) {
        // Dereferenced without a test: each item's version must parse, as those from parseAppcast
        // do.
        const std::vector<unsigned long> version = *parseVersion(item.update.version);
        // Both comparisons are strict: a version equal to the running one is not offered, and of
        // two equal items the earlier stays.
        if (compareVersions(version, running) > 0 &&
            (!best || compareVersions(version, *parseVersion(best->update.version)) > 0))
            best = &item;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

} // namespace platform::updater
