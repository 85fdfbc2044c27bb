#pragma once
// A colour-space transform: decode the input curve, convert the gamut through XYZ, map tone and
// gamut for a display, encode the output curve.

#include <array>
#include <optional>
#include <string_view>

#include "core/model/Gamut.hpp"
#include "core/model/GamutMapping.hpp"
#include "core/model/JsonCoding.hpp"
#include "core/model/SaturationCompressionLUT.hpp"
#include "core/model/ToneMapping.hpp"
#include "core/model/Transfer.hpp"
#include "core/model/Vec3.hpp"

struct Grade;

struct ColorSpaceTransform {
    Gamut inputGamut = Gamut::rec709;
    Transfer inputTransfer = Transfer::gamma24;
    Gamut outputGamut = Gamut::mirandelWide;
    Transfer outputTransfer = Transfer::mirandelIntermediate;
    ToneMapping toneMapping = ToneMapping::none;
    // Absent counts as false.
    std::optional<bool> forwardOOTF{};
    // Absent counts as none.
    std::optional<GamutMapping> gamutMapping{};

    // Starting values of new input and output transform nodes.
    static const ColorSpaceTransform input;
    static const ColorSpaceTransform output;

    // A display output with forwardOOTF true.
    bool appliesOOTF() const;
    // Tone mapping "Quorin Pro" with saturation compression to a Rec.709 display and the bundled
    // gamut LUT loaded.
    bool usesGamutLUT() const;
    // The same condition with the given table in place of the bundled one.
    bool usesGamutLUT(const ResolveGamutLUT::Table* lut) const;
    // Input and output gamut and transfer exchanged; the mappings stay.
    ColorSpaceTransform swapped() const;
    // Both gamuts have a matrix (a camera-profile gamut may lack one).
    bool valid() const;

    // The older top-level fields of a grade that the transform of a CST node without its own
    // transform is made from.
    struct LegacySource {
        Transfer transfer = Transfer::srgb;
        Gamut gamut = Gamut::rec709;
        std::optional<WorkingSpace> workingSpace;
        std::optional<Transfer> outputTransfer;
        std::optional<Gamut> outputGamut;
        std::optional<HighlightMapping> highlightMapping;
    };
    static ColorSpaceTransform legacy(std::string_view tool, const LegacySource& source);
    // The same from the grade's transfer, gamut, workingSpace, outputTransfer, outputGamut and
    // highlightMapping (defined with Grade).
    static ColorSpaceTransform legacy(std::string_view tool, const Grade& grade);

    // 257 samples of the "Quorin Pro" tone curve, indexed by DaVinci Intermediate code x 256,
    // giving linear light in [0, 1].
    static const std::array<double, 257> davinciToneCurve;
    // The "Quorin Pro" tone curve on one linear channel.
    static double davinciToneMap(double x);
    // The forward OOTF on one channel (the Rec.709 OETF, then a 2.4 power).
    static double applyForwardOOTF(double x);

    friend bool operator==(const ColorSpaceTransform&, const ColorSpaceTransform&) = default;
};

inline const ColorSpaceTransform ColorSpaceTransform::input{};
inline const ColorSpaceTransform ColorSpaceTransform::output{
    Gamut::mirandelWide, Transfer::mirandelIntermediate, Gamut::rec709, Transfer::gamma24, ToneMapping::davinci, true,
    std::nullopt};

template<> struct json::Coding<ColorSpaceTransform> {
    static Value encode(const ColorSpaceTransform& t);
    static ColorSpaceTransform decode(const Value& value);
};

namespace ColorEngine {

// DaVinci Intermediate encoding of one linear channel.
double encodeIntermediate(double x);
// The soft shoulder on linear RGB: the largest channel approaches 1, ratios stay.
RGB compressHighlights(const RGB& rgb);

} // namespace ColorEngine
