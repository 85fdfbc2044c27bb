#pragma once
// The saved state of one graded timeline: its clips with their grades, the selection, the link to a
// timeline effect and the clip groups.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/link/ClipGroup.hpp"
#include "core/link/ClipRecord.hpp"
#include "core/model/Uuid.hpp"

struct Project {
    int version = 1;
    std::optional<Uuid> selected;
    std::vector<ClipRecord> clips;
    std::optional<std::string> timelineName;
    std::optional<std::string> finalCutTimeline;
    std::optional<std::vector<ClipGroup>> groups;

    // Pretty-printed JSON with sorted keys, replacing the file atomically. Throws json::EncodingError
    // (a non-finite number) or a file_error DomainError; the previous file then stays intact.
    void write(const std::filesystem::path& file) const;
    // Reads, validates and converts legacy transforms. Throws the file error, the JSON decoding
    // error, the corrupt-file error or one of the two legacy-transform errors. Never changes the file.
    static Project read(const std::filesystem::path& file);
    // Decoding, validation and legacy conversion of a project document already in memory; file names
    // the document in errors.
    static Project decode(std::string_view text, const std::filesystem::path& file);
    // The built-in demonstration project, with fresh ids on each call.
    static Project demonstration();

    // Group operations. The mutating ones do nothing for a clip index out of range.
    std::optional<size_t> groupIndex(const std::optional<Uuid>& id) const;
    std::vector<size_t> members(const Uuid& group) const;
    void syncGroup(size_t clip);
    std::optional<Uuid> createGroup(const std::string& name, int color, size_t clip);
    void removeFromGroup(size_t clip);
    void add(size_t clip, const Uuid& group);
    void clearFlows(size_t clip);
    void deleteGroup(const Uuid& group);
};

// The errors of legacy camera transforms that cannot be converted.
namespace project_error {
inline constexpr int legacyInput = 1;
inline constexpr int legacyOutput = 2;
} // namespace project_error

// The document as a tree; write() makes the same text without building it, and Project::decode
// reads it clip by clip.
template<> struct json::Coding<Project> {
    static Value encode(const Project& project);
};
