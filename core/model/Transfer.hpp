#pragma once
// The 31 transfer curves: code values to scene-linear light and back.

#include <optional>
#include <string_view>
#include <vector>

#include "core/model/JsonCoding.hpp"

enum class Gamut;
struct TransferFunction;

enum class Transfer {
    acescct,
    apple,
    apple2,
    arri3,
    arri4,
    blackmagic,
    canon,
    canon2,
    canon3,
    intermediate,
    dji,
    fuji,
    fuji2,
    fuji2c,
    gp2,
    leica,
    vlog,
    red,
    slog2,
    gamma22,
    gamma26,
    srgb,
    gamma24,
    slog3,
    nlog,
    linear,
    ilog,
    dlog2,
    dlogM,
    mirandelIntermediate,
    rec709,
};

template<> struct json::EnumNames<Transfer> {
    static constexpr std::array<std::pair<Transfer, const char*>, 31> table{{
        {Transfer::acescct, "ACEScct"},        {Transfer::apple, "Apple Log"},
        {Transfer::apple2, "Apple Log 2"},     {Transfer::arri3, "ARRI LogC3 (EI 800)"},
        {Transfer::arri4, "ARRI LogC4"},       {Transfer::blackmagic, "Blackmagic Film Gen 5"},
        {Transfer::canon, "Canon C-Log"},      {Transfer::canon2, "Canon C-Log 2"},
        {Transfer::canon3, "Canon C-Log 3"},   {Transfer::intermediate, "DaVinci Intermediate"},
        {Transfer::dji, "DJI D-Log"},          {Transfer::fuji, "Fujifilm F-Log"},
        {Transfer::fuji2, "Fujifilm F-Log 2"}, {Transfer::fuji2c, "Fujifilm F-Log 2 C"},
        {Transfer::gp2, "GoPro GP Log 2"},     {Transfer::leica, "Leica L-Log"},
        {Transfer::vlog, "Panasonic V-Log"},   {Transfer::red, "RED Log3G10"},
        {Transfer::slog2, "Sony S-Log2"},      {Transfer::gamma22, "Gamma 2.2"},
        {Transfer::gamma26, "Gamma 2.6"},      {Transfer::srgb, "sRGB"},
        {Transfer::gamma24, "Gamma 2.4"},      {Transfer::slog3, "Sony S-Log3"},
        {Transfer::nlog, "Nikon N-Log"},       {Transfer::linear, "Linear"},
        {Transfer::ilog, "Insta360 I-Log"},    {Transfer::dlog2, "DJI D-Log 2"},
        {Transfer::dlogM, "DJI D-Log M"},      {Transfer::mirandelIntermediate, "Quorin Intermediate"},
        {Transfer::rec709, "Rec.709"},
    }};
};

namespace transfer {

// Exact stored names only (no legacy names).
inline std::optional<Transfer> fromName(std::string_view name) { return json::fromStoredName<Transfer>(name); }
inline const char* name(Transfer t) { return json::storedName(t); }
inline std::vector<Transfer> allCases() { return json::allCases<Transfer>(); }

// The four display encodings "Gamma 2.2", "Gamma 2.6", "sRGB", "Gamma 2.4".
bool displayGamma(Transfer t);
// False exactly for the two sampled DJI curves.
bool isAnalytic(Transfer t);
std::optional<Gamut> nativeGamut(Transfer t);
// The camera profiles' samples for this transfer (Apple Log 2 and F-Log 2 C read their siblings').
// Empty when the resource has no such entry or could not be read.
const std::vector<double>& table(Transfer t);
// The catalog's transfer function of this transfer.
const TransferFunction& function(Transfer t);

} // namespace transfer

// Reading accepts the legacy names "Rec.709 / Gamma 2.4" and "Mirandel Intermediate" and fails
// with "Unknown transfer function: " followed by the name as read.
template<> struct json::Coding<Transfer> {
    static Value encode(Transfer t) { return storedName(t); }
    static Transfer decode(const Value& value);
};
