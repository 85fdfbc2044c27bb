/*
 * Moves grades and timelines between values and the JSON files of an instance folder. Writing
 * takes two steps: encode makes the text, then writeGrade or writeTimeline stores it as given,
 * with no range check. Reading parses, decodes and range-checks in one go, so a value comes back
 * only after passing all three. Invalid ids and file errors throw on writing, but on reading give
 * an empty result and a reason.
 */
#include "core/link/LinkGradeFiles.hpp"

#include <algorithm>
#include <filesystem>

#include "core/link/GradeCheck.hpp"
#include "core/link/LinkErrors.hpp"
#include "core/link/LinkFileIO.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/model/DomainError.hpp"
#include "platform/paths/Files.hpp"

namespace FinalCutLink {
namespace {

// Only an EncodingError becomes an empty result; other exceptions reach the caller.
template<class T> std::optional<std::string> encodeValue(const T& value)
{
    try {
        return json::compact(json::encode(value));
    } catch (const json::EncodingError&) {
        return std::nullopt;
    }
}

using PathOf = std::filesystem::path (*)(const Uuid&);

// The id is parsed before any path is built, and the folder must exist before the write. The error
// names the folder or the file, depending on which step failed.
void writeInstanceFile(std::string_view text, std::string_view instance, PathOf pathOf)
{
    const auto id = instanceId(instance);
    if (!id)
        throw invalidNameForWriting();
    std::error_code error;
    if (!createDirectory(*id, error))
        throw file_error::writing(directory(*id), error);
    const std::filesystem::path file = pathOf(*id);
    if (!platform::files::writeAtomically(file, text, error))
        throw file_error::writing(file, error);
}

// The two overloads let decodeText pick the right check from the decoded type.
bool acceptable(const Grade& grade) { return GradeCheck::accepts(grade); }

// One refused clip, source or group refuses the whole timeline; absent sources or groups pass.
bool acceptable(const LinkedTimeline& timeline)
{
    const auto clipsAccepted = [](const std::vector<ClipRecord>& clips) {
        return std::all_of(clips.begin(), clips.end(),
                           [](const ClipRecord& clip) { return GradeCheck::accepts(clip); });
    };
    const auto groupAccepted = [](const ClipGroup& group) { return GradeCheck::accepts(group); };
    return clipsAccepted(timeline.clips) && (!timeline.sources || clipsAccepted(*timeline.sources)) &&
        (!timeline.groups || std::all_of(timeline.groups->begin(), timeline.groups->end(), groupAccepted));
}

// The caller may pass null when the reason does not matter. The reason is written on failure only,
// so after a success the variable keeps its earlier value.
template<class T> std::optional<T> fail(LinkReadFailure* failure, LinkReadFailure why)
{
    if (failure)
        *failure = why;
    return std::nullopt;
}

template<class T> std::optional<T> decodeText(std::string_view text, LinkReadFailure* failure)
{
    std::optional<T> value;
    try {
        value = json::decode<T>(json::parse(text));
    } catch (const json::DecodingError&) {
        return fail<T>(failure, LinkReadFailure::undecodable);
    }
    // The value is set here, since the catch above returns. Text that decodes but breaks a range,
    // such as a contrast of 5, is refused rather than undecodable.
    if (!acceptable(*value))
        return fail<T>(failure, LinkReadFailure::refused);
    return value;
}

template<class T> std::optional<T> readInstanceFile(std::string_view instance, PathOf pathOf, LinkReadFailure* failure)
{
    const auto id = instanceId(instance);
    if (!id)
        return fail<T>(failure, LinkReadFailure::invalidInstance);
    std::string text;
    std::error_code error;
    // The folder test comes first, so nothing is read through a linked folder. A missing folder
    // and a failed read give the same reason.
    if (!isRealDirectory(*id) ||
        !platform::files::readWhole(pathOf(*id), text, error, platform::files::kMaxDocumentBytes))
        return fail<T>(failure, LinkReadFailure::unreadable);
    return decodeText<T>(text, failure);
}

} // namespace

std::optional<std::string> encode(const Grade& grade) { return encodeValue(grade); }
std::optional<std::string> encode(const LinkedTimeline& timeline) { return encodeValue(timeline); }

void writeGrade(std::string_view text, std::string_view instance) { writeInstanceFile(text, instance, gradeURL); }
void writeTimeline(std::string_view text, std::string_view instance) { writeInstanceFile(text, instance, timelineURL); }

std::optional<Grade> decodeGrade(std::string_view text, LinkReadFailure* failure)
{
    return decodeText<Grade>(text, failure);
}

std::optional<LinkedTimeline> decodeTimeline(std::string_view text, LinkReadFailure* failure)
{
    return decodeText<LinkedTimeline>(text, failure);
}

std::optional<Grade> readGrade(std::string_view instance, LinkReadFailure* failure)
{
    return readInstanceFile<Grade>(instance, gradeURL, failure);
}

std::optional<LinkedTimeline> readTimeline(std::string_view instance, LinkReadFailure* failure)
{
    return readInstanceFile<LinkedTimeline>(instance, timelineURL, failure);
}

} // namespace FinalCutLink
