#pragma once
// The optional tail of a plug-in state: after the 16,628 bytes, a binary property list whose root
// dictionary holds the grade text, the effect's link id and the frame's timeline time.

#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "plugin/MirandelState.hpp"

namespace MirandelCatalog {

struct MirandelStateExtras {
    std::string grade;          // "" when none
    std::string instance;       // "" when none
    double time = std::nan(""); // seconds on the host timeline; NaN when the host gave none

    friend bool operator==(const MirandelStateExtras& a, const MirandelStateExtras& b)
    {
        return a.grade == b.grade && a.instance == b.instance &&
            (a.time == b.time || (std::isnan(a.time) && std::isnan(b.time)));
    }
};

// A copy of the state with the tail appended.
MirandelState MirandelAppendTail(std::span<const std::byte> state, const MirandelStateExtras& extras);

// The tail of a state: nothing when the state has none (16,628 bytes or fewer) or when it is not a
// property list whose root is a dictionary. Entries that are missing or of another type keep their
// defaults.
std::optional<MirandelStateExtras> StateExtras(std::span<const std::byte> state);

} // namespace MirandelCatalog
