#pragma once
// The names of the notifications the three processes send each other, and the texts they carry.
// Every payload is text; any sender may post, so receivers check what they get.

#include <optional>
#include <string>
#include <string_view>

namespace FinalCutLink {

// Application to plug-in, object: the instance id whose grade.json or timeline.json was rewritten.
inline constexpr const char* gradeChanged = "com.quorinpro.finalcut.grade";
// Plug-in to application, object: the instance id whose frame.mrf was rewritten.
inline constexpr const char* frameChanged = "com.quorinpro.finalcut.frame";
// Extension to application, object: playheadText of the playhead's seconds from the sequence start.
inline constexpr const char* playheadChanged = "com.quorinpro.finalcut.playhead";
// To the extension, no object: asks it to post playheadChanged.
inline constexpr const char* playheadRequested = "com.quorinpro.finalcut.playhead-request";
// Application to extension, object: seekText of the timeline seconds to move to.
inline constexpr const char* seekRequested = "com.quorinpro.finalcut.seek";
// To the application, no object: load incoming.fcpxml.
inline constexpr const char* timelineDropped = "com.quorinpro.finalcut.timeline-dropped";
// Extension to application, object: the active sequence's name, empty when there is none.
inline constexpr const char* timelineEdited = "com.quorinpro.finalcut.timeline-edited";

// Seconds with six digits after the point ("12.500000").
std::string playheadText(double seconds);
// The shortest plain decimal text, never with an exponent, that reads back as the same double
// ("12.5", "0.1", "1234567.5").
std::string seekText(double seconds);
// A time in seconds from a playhead or seek payload: a decimal number (optional sign, fraction and
// exponent) and nothing else; only finite values >= 0 are accepted.
std::optional<double> readSeconds(std::string_view text);
// A seek payload as the extension reads it: leading white space skipped, the longest decimal number
// at the start (optional sign, fraction and exponent), 0 when the text starts with none. None when
// that number is not finite, or lies beyond a double.
std::optional<double> readLeadingSeconds(std::string_view text);

} // namespace FinalCutLink
