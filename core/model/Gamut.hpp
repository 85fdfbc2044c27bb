#pragma once
// The 22 gamuts with their RGB-to-XYZ matrices, and the working-space and highlight enumerations.

#include <optional>
#include <string_view>
#include <vector>

#include "core/model/JsonCoding.hpp"
#include "core/model/Mat3.hpp"

enum class Gamut {
    ap0,
    ap1,
    appleWide,
    arri3,
    arri4,
    blackmagic,
    canon,
    dji,
    davinci,
    fuji,
    dci,
    p3,
    red,
    sony,
    sony3,
    panasonic,
    rec709,
    sgamut3cine,
    rec2020,
    dji2,
    djiM,
    mirandelWide,
};

template<> struct json::EnumNames<Gamut> {
    static constexpr std::array<std::pair<Gamut, const char*>, 22> table{{
        {Gamut::ap0, "ACES2065-1"},
        {Gamut::ap1, "ACEScg"},
        {Gamut::appleWide, "Apple Log 2"},
        {Gamut::arri3, "ARRI Wide Gamut 3"},
        {Gamut::arri4, "ARRI Wide Gamut 4"},
        {Gamut::blackmagic, "Blackmagic Wide Gamut"},
        {Gamut::canon, "Cinema Gamut"},
        {Gamut::dji, "DJI D-Gamut"},
        {Gamut::davinci, "DaVinci Wide Gamut"},
        {Gamut::fuji, "F-Gamut C"},
        {Gamut::dci, "DCI-P3"},
        {Gamut::p3, "P3-D65"},
        {Gamut::red, "REDWideGamutRGB"},
        {Gamut::sony, "S-Gamut"},
        {Gamut::sony3, "S-Gamut3"},
        {Gamut::panasonic, "V-Gamut"},
        {Gamut::rec709, "Rec.709 / sRGB"},
        {Gamut::sgamut3cine, "Sony S-Gamut3.Cine"},
        {Gamut::rec2020, "Rec.2020 / BT.2020"},
        {Gamut::dji2, "DJI D-Gamut 2"},
        {Gamut::djiM, "DJI D-Log M Gamut"},
        {Gamut::mirandelWide, "Quorin Wide Gamut"},
    }};
};

namespace gamut {

inline std::optional<Gamut> fromName(std::string_view name) { return json::fromStoredName<Gamut>(name); }
inline const char* name(Gamut g) { return json::storedName(g); }
inline std::vector<Gamut> allCases() { return json::allCases<Gamut>(); }

// RGB to CIE XYZ (D65 white). Built-in gamuts use fixed chromaticities; the others come from the
// camera profiles. A camera-profile gamut the resource lacks has no matrix.
std::optional<Mat3> matrix(Gamut g);
// The same matrix for callers that cannot go on without it: throws CameraProfilesError
// (model/CameraProfiles.hpp) saying why the camera profiles lack it.
Mat3 requireMatrix(Gamut g);

} // namespace gamut

template<> struct json::Coding<Gamut> {
    static Value encode(Gamut g) { return storedName(g); }
    static Gamut decode(const Value& value);
};

enum class WorkingSpace { rec709, davinci };

template<> struct json::EnumNames<WorkingSpace> {
    static constexpr std::array<std::pair<WorkingSpace, const char*>, 2> table{{
        {WorkingSpace::rec709, "Rec.709 linear"},
        {WorkingSpace::davinci, "Quorin Wide Gamut / Intermediate"},
    }};
};

template<> struct json::Coding<WorkingSpace> {
    static Value encode(WorkingSpace w) { return storedName(w); }
    static WorkingSpace decode(const Value& value);
};

enum class HighlightMapping { clip, soft };

template<> struct json::EnumNames<HighlightMapping> {
    static constexpr std::array<std::pair<HighlightMapping, const char*>, 2> table{{
        {HighlightMapping::clip, "Corte direto"},
        {HighlightMapping::soft, "Compressão suave"},
    }};
};
