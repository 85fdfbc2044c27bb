/*
 * Turns popup numbers into positions in fixed name lists and pairs a transfer with a gamut by
 * name. A suggestion goes from index to name to index: the transfer's index selects its name, the
 * pairing table gives a gamut name, and IndexOf finds that name in the gamut list. The tables are
 * constant, so calls need no order. A name spelled differently in two tables still compiles and
 * shows up only at run time, as a missing suggestion or a std::logic_error.
 */
#include "plugin/MirandelCatalog.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace MirandelCatalog {

namespace {

// Positions are the contract: a stored popup value n means entry n - 1, so inserting or reordering
// names changes what existing values select. kTransferCount fixes the size, and with too few names
// the array would end in empty strings.
constexpr std::array<std::string_view, kTransferCount> kTransferNames{
    "ACEScct",          "Apple Log",
    "Apple Log 2",      "ARRI LogC3 (EI 800)",
    "ARRI LogC4",       "Blackmagic Film Gen 5",
    "Canon C-Log",      "Canon C-Log 2",
    "Canon C-Log 3",    "DaVinci Intermediate",
    "DJI D-Log",        "Fujifilm F-Log",
    "Fujifilm F-Log 2", "Fujifilm F-Log 2 C",
    "GoPro GP Log 2",   "Leica L-Log",
    "Panasonic V-Log",  "RED Log3G10",
    "Sony S-Log2",      "Gamma 2.2",
    "Gamma 2.6",        "sRGB",
    "Gamma 2.4",        "Sony S-Log3",
    "Nikon N-Log",      "Linear",
    "Insta360 I-Log",   "DJI D-Log 2",
    "DJI D-Log M",      "Quorin Intermediate",
    "Rec.709",
};

constexpr std::array<std::string_view, kGamutCount> kGamutNames{
    "ACES2065-1",
    "ACEScg",
    "Apple Log 2",
    "ARRI Wide Gamut 3",
    "ARRI Wide Gamut 4",
    "Blackmagic Wide Gamut",
    "Cinema Gamut",
    "DJI D-Gamut",
    "DaVinci Wide Gamut",
    "F-Gamut C",
    "DCI-P3",
    "P3-D65",
    "REDWideGamutRGB",
    "S-Gamut",
    "S-Gamut3",
    "V-Gamut",
    "Rec.709 / sRGB",
    "Sony S-Gamut3.Cine",
    "Rec.2020 / BT.2020",
    "DJI D-Gamut 2",
    "DJI D-Log M Gamut",
    "Quorin Wide Gamut",
};

constexpr std::array<std::string_view, kWheelCount> kWheelNames{"Shadows", "Midtones", "Highlights", "Offset"};

// Transfer name to the gamut its camera records in. "Mirandel Intermediate" is the earlier name of
// the intermediate curve, still found in old documents.
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kSuggestedGamuts{{
    {"ACEScct", "ACEScg"},
    {"Apple Log", "Rec.2020 / BT.2020"},
    {"Apple Log 2", "Apple Log 2"},
    {"ARRI LogC3 (EI 800)", "ARRI Wide Gamut 3"},
    {"ARRI LogC4", "ARRI Wide Gamut 4"},
    {"Blackmagic Film Gen 5", "Blackmagic Wide Gamut"},
    {"Canon C-Log", "Cinema Gamut"},
    {"Canon C-Log 2", "Cinema Gamut"},
    {"Canon C-Log 3", "Cinema Gamut"},
    {"DaVinci Intermediate", "DaVinci Wide Gamut"},
    {"DJI D-Log", "DJI D-Gamut"},
    {"Fujifilm F-Log", "Rec.2020 / BT.2020"},
    {"Fujifilm F-Log 2", "Rec.2020 / BT.2020"},
    {"Fujifilm F-Log 2 C", "F-Gamut C"},
    {"Leica L-Log", "Rec.2020 / BT.2020"},
    {"Panasonic V-Log", "V-Gamut"},
    {"RED Log3G10", "REDWideGamutRGB"},
    {"Sony S-Log2", "S-Gamut"},
    {"Gamma 2.2", "Rec.709 / sRGB"},
    {"Gamma 2.6", "Rec.709 / sRGB"},
    {"sRGB", "Rec.709 / sRGB"},
    {"Gamma 2.4", "Rec.709 / sRGB"},
    {"Sony S-Log3", "Sony S-Gamut3.Cine"},
    {"Nikon N-Log", "Rec.2020 / BT.2020"},
    {"Insta360 I-Log", "Rec.2020 / BT.2020"},
    {"DJI D-Log 2", "DJI D-Gamut 2"},
    {"DJI D-Log M", "DJI D-Log M Gamut"},
    {"Quorin Intermediate", "Quorin Wide Gamut"},
    {"Rec.709", "Rec.709 / sRGB"},
    {"Mirandel Intermediate", "Quorin Wide Gamut"},
}};

} // namespace

std::span<const std::string_view> MirandelTransferNames() { return kTransferNames; }

std::span<const std::string_view> MirandelGamutNames() { return kGamutNames; }

std::string_view MirandelWheelName(size_t wheel) { return kWheelNames.at(wheel); }

size_t IndexOf(std::span<const std::string_view> list, std::string_view name)
{
    const auto it = std::find(list.begin(), list.end(), name);
    if (it == list.end())
        throw std::logic_error("Unknown catalog entry " + std::string(name));
    return size_t(it - list.begin());
}

size_t MirandelHostTransfer() { return IndexOf(kTransferNames, "Gamma 2.2"); }

size_t MirandelHostGamut() { return IndexOf(kGamutNames, "Rec.709 / sRGB"); }

size_t MirandelSuggestedGamut(size_t transfer)
{
    // Comes before the array access, because operator[] does not check and MirandelResolveInput
    // passes its number on unclamped.
    if (transfer >= kTransferCount)
        return kNotFound;
    const std::string_view name = kTransferNames[transfer];
    const auto it = std::find_if(kSuggestedGamuts.begin(), kSuggestedGamuts.end(),
                                 [&](const auto& pair) { return pair.first == name; });
    // Sony S-Log3, index 23, finds Sony S-Gamut3.Cine and returns 17. GoPro GP Log 2 and Linear
    // have no pair and end with kNotFound.
    return it == kSuggestedGamuts.end() ? kNotFound : IndexOf(kGamutNames, it->second);
}

ResolvedInput MirandelResolveInput(int32_t inputGamma, int32_t inputColorSpace)
{
    ResolvedInput resolved;
    // Popup value 0 is the host entry, so names start at 1: 24 gives transfer 23, Sony S-Log3.
    // There is no upper limit here; 40 gives 39, which gets no suggestion and which FillCurve
    // refuses.
    resolved.transfer = inputGamma >= 1 ? size_t(inputGamma - 1) : MirandelHostTransfer();
    const size_t suggested = MirandelSuggestedGamut(resolved.transfer);
    // A chosen gamut wins over the suggestion. With none chosen, gamma value 15, GoPro GP Log 2,
    // falls through to Rec.709 / sRGB, index 16.
    if (inputColorSpace >= 1)
        resolved.gamut = size_t(inputColorSpace - 1);
    else
        resolved.gamut = suggested != kNotFound ? suggested : MirandelHostGamut();
    // Gamma 0 with colour space 5 gives transfer 19 and gamut 4, but does not count as host input.
    resolved.hostInput = inputGamma <= 0 && inputColorSpace <= 0;
    return resolved;
}

} // namespace MirandelCatalog
