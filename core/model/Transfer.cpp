/*
 * Answers questions about a transfer curve by its enumerator: whether it is a display encoding,
 * which gamut goes with it, and where its samples and its function are found. Samples come from
 * the shared camera profiles and are looked up by stored name, functions from the shared catalog.
 * Reading from JSON first maps two older names to the present ones and then looks for an exact
 * match.
 */
#include "core/model/Transfer.hpp"

#include <string>

#include "core/model/CameraProfiles.hpp"
#include "core/model/Gamut.hpp"
#include "core/model/TransferFunction.hpp"

namespace {

// Older project files spell these two differently.
std::string_view currentName(std::string_view name)
{
    if (name == "Rec.709 / Gamma 2.4")
        return "Gamma 2.4";
    if (name == "Mirandel Intermediate")
        return "Quorin Intermediate";
    return name;
}

// The curves entry a transfer reads: two share their sibling's samples.
Transfer profileTransfer(Transfer t)
{
    // Only the sample lookup goes through this. The gamuts stay separate: apple gives rec2020,
    // apple2 gives appleWide.
    switch (t) {
    case Transfer::apple2: return Transfer::apple;
    case Transfer::fuji2c: return Transfer::fuji2;
    default: return t;
    }
}

} // namespace

namespace transfer {

bool displayGamma(Transfer t)
{
    // Transfer::rec709 is not among these, although its native gamut is the same as theirs.
    return t == Transfer::gamma22 || t == Transfer::gamma26 || t == Transfer::srgb || t == Transfer::gamma24;
}

bool isAnalytic(Transfer t) { return t != Transfer::dlog2 && t != Transfer::dlogM; }

std::optional<Gamut> nativeGamut(Transfer t)
{
    // Lists every enumerator and has no default, so a new transfer needs its own case here;
    // otherwise it falls to the end and has no gamut. gp2 and linear have none on purpose, and
    // callers must handle the empty result.
    switch (t) {
    case Transfer::acescct: return Gamut::ap1;
    case Transfer::apple: return Gamut::rec2020;
    case Transfer::apple2: return Gamut::appleWide;
    case Transfer::arri3: return Gamut::arri3;
    case Transfer::arri4: return Gamut::arri4;
    case Transfer::blackmagic: return Gamut::blackmagic;
    case Transfer::canon:
    case Transfer::canon2:
    case Transfer::canon3: return Gamut::canon;
    case Transfer::intermediate: return Gamut::davinci;
    case Transfer::dji: return Gamut::dji;
    case Transfer::fuji:
    case Transfer::fuji2: return Gamut::rec2020;
    case Transfer::fuji2c: return Gamut::fuji;
    case Transfer::gp2: return std::nullopt;
    case Transfer::leica: return Gamut::rec2020;
    case Transfer::vlog: return Gamut::panasonic;
    case Transfer::red: return Gamut::red;
    case Transfer::slog2: return Gamut::sony;
    case Transfer::gamma22:
    case Transfer::gamma26:
    case Transfer::srgb:
    case Transfer::gamma24: return Gamut::rec709;
    case Transfer::slog3: return Gamut::sgamut3cine;
    case Transfer::nlog: return Gamut::rec2020;
    case Transfer::linear: return std::nullopt;
    case Transfer::ilog: return Gamut::rec2020;
    case Transfer::dlog2: return Gamut::dji2;
    case Transfer::dlogM: return Gamut::djiM;
    case Transfer::mirandelIntermediate: return Gamut::mirandelWide;
    case Transfer::rec709: return Gamut::rec709;
    }
    return std::nullopt;
}

const std::vector<double>& table(Transfer t)
{
    // Gives the function something lasting to refer to when there are no samples, since it returns
    // a reference.
    static const std::vector<double> none;
    const auto& profiles = CameraProfiles::shared();
    if (!profiles)
        return none;
    // The key is the stored name, so renaming an entry in the name table also changes which
    // samples are found. A transfer without an entry gives the empty list, not an error.
    const auto it = profiles->curves.find(std::string_view(name(profileTransfer(t))));
    return it == profiles->curves.end() ? none : it->second;
}

const TransferFunction& function(Transfer t) { return TransferFunction::catalog()[t]; }

} // namespace transfer

Transfer json::Coding<Transfer>::decode(const Value& value)
{
    const std::string name = Coding<std::string>::decode(value);
    // The view from currentName() may point into name, which lives until the function ends.
    // Encoding writes the present name, so an older name is replaced when the value is next
    // stored.
    if (const auto found = transfer::fromName(currentName(name)))
        return *found;
    throw DecodingError(DecodingError::Kind::dataCorrupted, "Unknown transfer function: " + name);
}
