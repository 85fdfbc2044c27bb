#pragma once
// "grade.json" and "timeline.json" of an instance folder: the grade of a per-clip effect and the
// timeline of a timeline effect, as compact JSON with sorted keys. Both the application and the
// plug-in service write them; whatever is read is checked like a project file's grades before it
// is given to anyone.

#include <optional>
#include <string>
#include <string_view>

#include "core/link/LinkedTimeline.hpp"
#include "core/model/Grade.hpp"

namespace FinalCutLink {

// The JSON text of the link: sorted keys, no white space. Nothing when the value holds a number
// JSON cannot carry.
std::optional<std::string> encode(const Grade& grade);
std::optional<std::string> encode(const LinkedTimeline& timeline);

// Writes the text whole and atomically into the instance's folder, making the folder first.
// Throws DomainError (file_error domain): kWriteInvalidFileName for an invalid instance id, else
// the error of making the folder or of the write.
void writeGrade(std::string_view text, std::string_view instance);
void writeTimeline(std::string_view text, std::string_view instance);

// Why a read gave nothing, for callers that report refusals.
enum class LinkReadFailure {
    invalidInstance, // the id is not a UUID; nothing was read
    unreadable,      // missing or unreadable file
    undecodable,     // not JSON of the record
    refused,         // decoded, but a grade fails the project reader's checks
};

// The same checks on text already read (what the plug-in keeps in its parameters); failure is
// then undecodable or refused.
std::optional<Grade> decodeGrade(std::string_view text, LinkReadFailure* failure = nullptr);
std::optional<LinkedTimeline> decodeTimeline(std::string_view text, LinkReadFailure* failure = nullptr);

// Nothing on any failure; logs nothing. A timeline is refused when any of its clips' grades, or
// any flow of its groups, fails the checks.
std::optional<Grade> readGrade(std::string_view instance, LinkReadFailure* failure = nullptr);
std::optional<LinkedTimeline> readTimeline(std::string_view instance, LinkReadFailure* failure = nullptr);

} // namespace FinalCutLink
