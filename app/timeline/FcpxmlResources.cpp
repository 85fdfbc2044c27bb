/*
 * Reads a document's resources once into two tables, so that elements can later be resolved
 * through their "ref" attribute. An asset is reduced to plain values, with its media path picked
 * by checking which files are readable at that moment. A media entry keeps only a pugixml node
 * handle, so the parsed document must outlive the tables.
 */
#include "app/timeline/FcpxmlResources.hpp"

#include <vector>

#include <unistd.h>

#include "app/timeline/FcpxmlUrl.hpp"
#include "app/timeline/FcpxmlValues.hpp"

namespace FinalCutTimeline {

namespace {

pugi::xml_node firstRep(const pugi::xml_node& asset, std::string_view kind)
{
    for (const pugi::xml_node rep : asset.children("media-rep"))
        if (rep.type() == pugi::node_element && attribute(rep, "kind") == kind)
            return rep;
    return {};
}

bool readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// The original media, the asset's own "src" (older documents), then the proxy: the first readable
// file, else the first file at all.
std::optional<std::string> mediaFile(const pugi::xml_node& asset, const std::optional<std::filesystem::path>& base)
{
    std::vector<std::string> files;
    // The order of this list is the order of preference, and missing representations are skipped.
    // If the original cannot be read but the proxy can, the proxy's path is returned.
    for (const pugi::xml_node holder : {firstRep(asset, "original-media"), asset, firstRep(asset, "proxy-media")}) {
        if (!holder)
            continue;
        if (const auto src = attribute(holder, "src"))
            if (auto path = filePath(*src, base))
                files.push_back(std::move(*path));
    }
    for (const std::string& file : files)
        if (readable(file))
            return file;
    // With no readable candidate the most preferred one is still returned, so a path in an Asset
    // does not prove that the file exists.
    if (files.empty())
        return std::nullopt;
    return files.front();
}

Asset readAsset(const pugi::xml_node& element, const std::string& id, const std::optional<std::filesystem::path>& base)
{
    Asset asset;
    asset.path = mediaFile(element, base);
    asset.start = seconds(element, "start").value_or(0.0);
    const auto name = attribute(element, "name");
    asset.name = name ? text(*name) : text(id);
    // Final Cut leaves "hasVideo" out of audio-only assets (its default is no video); without any
    // stream attribute the asset is taken for video.
    const auto video = attribute(element, "hasVideo");
    // Any "hasVideo" other than "0" means video. Without it, hasAudio="1" gives an audio-only
    // asset, while hasAudio="0" or no attribute at all gives video.
    asset.hasVideo = video ? *video != "0" : attribute(element, "hasAudio") != std::optional<std::string_view>("1");
    // A missing or malformed duration is an empty optional, which never equals 0.0, so only an
    // explicit zero such as "0s" marks a still.
    asset.still = seconds(element, "duration") == std::optional<double>(0.0);
    return asset;
}

} // namespace

// Null covers both a missing "ref" and an unknown id. The pointer leads into the table and must
// not be used after its entry is gone.
const Asset* Resources::asset(const pugi::xml_node& element) const
{
    const auto ref = attribute(element, "ref");
    if (!ref)
        return nullptr;
    const auto found = assets.find(std::string(*ref));
    return found == assets.end() ? nullptr : &found->second;
}

pugi::xml_node Resources::mediaOf(const pugi::xml_node& element) const
{
    const auto ref = attribute(element, "ref");
    if (!ref)
        return {};
    const auto found = media.find(std::string(*ref));
    return found == media.end() ? pugi::xml_node() : found->second;
}

Resources readResources(const pugi::xml_node& root, const std::optional<std::filesystem::path>& base)
{
    Resources resources;
    // Children that have no id, or are neither asset nor media, are passed over. Without a
    // "resources" element the loop runs over a null node and both tables stay empty.
    for (const pugi::xml_node child : firstChild(root, "resources").children()) {
        if (child.type() != pugi::node_element)
            continue;
        const auto id = attribute(child, "id");
        if (!id)
            continue;
        const std::string key(*id);
        const std::string_view kind = child.name();
        if (kind == "asset")
            resources.assets.insert_or_assign(key, readAsset(child, key, base));
        else if (kind == "media")
            resources.media.insert_or_assign(key, child);
    }
    return resources;
}

} // namespace FinalCutTimeline
