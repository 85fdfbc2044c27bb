#pragma once
// The stand-alone filter's catalogue: the fixed name lists its popups and wheels index, the
// gamuts suggested for each transfer and the resolution of the two input popups. The transfer and
// gamut lists are in the order of the shared Transfer and Gamut enumerations, so indices pass
// between the two unchanged.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace MirandelCatalog {

inline constexpr size_t kTransferCount = 31;
inline constexpr size_t kGamutCount = 22;
inline constexpr size_t kWheelCount = 4;
// The not-found marker of index lookups: the largest signed integer.
inline constexpr size_t kNotFound = size_t(std::numeric_limits<std::ptrdiff_t>::max());

// First entries of the popups, before the transfer and gamut names, and the output encodings.
inline constexpr std::string_view kInputGammaHostEntry = "None (Already Rec.709)";
inline constexpr std::string_view kInputColorSpaceNativeEntry = "Camera Native";
inline constexpr std::string_view kPanelInputGammaHostEntry = "Rec.709 (Already Converted)";
inline constexpr std::array<std::string_view, 3> kOutputGammaEntries{"Gamma 2.4 (Rec.709 / BT.1886)", "Gamma 2.2",
                                                                     "sRGB"};

std::span<const std::string_view> MirandelTransferNames();
std::span<const std::string_view> MirandelGamutNames();
// "Shadows", "Midtones", "Highlights", "Offset"; throws std::out_of_range beyond 3.
std::string_view MirandelWheelName(size_t wheel);

// The name's index in the list. Only called with names of the lists: another name is a
// programming error and throws std::logic_error("Unknown catalog entry <name>").
size_t IndexOf(std::span<const std::string_view> list, std::string_view name);

// "Gamma 2.2" and "Rec.709 / sRGB": what the host's own picture is taken to be.
size_t MirandelHostTransfer();
size_t MirandelHostGamut();
// The gamut paired with the transfer, or kNotFound (out of range, or a transfer without one).
size_t MirandelSuggestedGamut(size_t transfer);

struct ResolvedInput {
    size_t transfer = 0;
    size_t gamut = 0;
    bool hostInput = true;
    friend bool operator==(const ResolvedInput&, const ResolvedInput&) = default;
};

// The "Input Gamma" and "Input Color Space" popup values (first entry 0) as a transfer, a gamut and
// whether the input is the host's own picture (both popups at their first entry or below).
ResolvedInput MirandelResolveInput(int32_t inputGamma, int32_t inputColorSpace);

} // namespace MirandelCatalog
