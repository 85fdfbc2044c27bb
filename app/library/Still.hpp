#pragma once
// A still: one clip's whole grade at the moment it was grabbed, with the name it is shown under.
// Its two pictures are files named after its id (see StillStore).

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Grade.hpp"
#include "core/model/JsonCoding.hpp"
#include "core/model/Uuid.hpp"

struct Still {
    Uuid id;
    // Running number within the project's index, from 1.
    int number = 0;
    std::string name;
    // The name of the clip it was grabbed from.
    std::string clip;
    // Whole seconds: the index keeps no fractions, so a still reads back equal to what was written.
    std::chrono::sys_seconds created = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    Grade grade;

    bool operator==(const Still&) const = default;
};

// The running numbers a still may have; an index holding another is refused.
inline constexpr int kFirstStillNumber = 1;
inline constexpr int kLastStillNumber = std::numeric_limits<int>::max();

// The number of a new still: one above the highest, or, once the highest is the last number there
// is, the lowest that no still has (kFirstStillNumber for none).
int nextStillNumber(const std::vector<Still>& stills);

namespace still_date {

// "2026-12-26T22:58:03Z": UTC, whole seconds.
std::string format(std::chrono::sys_seconds moment);
// Exactly that form with a valid date and time; anything else (fractions, offsets) gives none.
std::optional<std::chrono::sys_seconds> parse(std::string_view text);

} // namespace still_date

// Every key is required; unknown keys are ignored; a number outside the range is refused. The grade
// is decoded, not yet checked.
template<> struct json::Coding<Still> {
    static Value encode(const Still& still);
    static Still decode(const Value& value);
};
