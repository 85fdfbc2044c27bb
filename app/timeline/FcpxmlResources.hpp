#pragma once
// The resource tables of one document: its assets (media files) and its media (compound and
// multicam clips), keyed by id.

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include <pugixml.hpp>

namespace FinalCutTimeline {

struct Asset {
    std::optional<std::string> path; // the media file, when the asset names a usable one
    double start = 0.0;
    std::string name;
    bool hasVideo = true;
    bool still = false; // a still image: its duration is 0
};

struct Resources {
    std::unordered_map<std::string, Asset> assets;
    std::unordered_map<std::string, pugi::xml_node> media;

    const Asset* asset(const pugi::xml_node& element) const;
    pugi::xml_node mediaOf(const pugi::xml_node& element) const;
};

// The tables of the root's first "resources" child; a later entry with a known id replaces the earlier.
Resources readResources(const pugi::xml_node& root, const std::optional<std::filesystem::path>& base);

} // namespace FinalCutTimeline
