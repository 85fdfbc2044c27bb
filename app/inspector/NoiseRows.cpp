/*
 * Builds the row tables for noise reduction and matte refinement, and converts edited row values
 * into stored settings. Each table is a local static, made on the first call and shared by
 * reference afterwards. Noise edits take two steps, noiseStored for the value and the spec's key
 * for the write, while setMatteValue clamps and writes into the qualifier itself.
 */
#include "app/inspector/NoiseRows.hpp"

namespace inspector {

namespace {

// Blend goes through this accessor pair instead of a member key, so the row shows and sets
// whatever sense resolveBlend gives the setting.
double inverseBlend(const NoiseSettings& s) { return s.resolveBlend(); }
void setInverseBlend(NoiseSettings& s, double v) { s.setResolveBlend(v); }

} // namespace

const std::array<NoiseSpec, 3>& noiseSpecs()
{
    using N = NoiseSettings;
    static const std::array<NoiseSpec, 3> specs{{
        {"Luma Threshold",
         member<N, &N::luma>(),
         {0, 100},
         1,
         "How different in brightness a neighbour may be and still be averaged: higher smooths more"},
        {"Chroma Threshold", member<N, &N::chroma>(), {0, 100}, 1, "The same for colour noise (blotches of colour)"},
        {"Blend",
         {&inverseBlend, &setInverseBlend},
         {0, 100},
         100,
         "How much of the original picture comes back: 0 uses all of the cleaned one"},
    }};
    return specs;
}

const std::vector<GroupSpec>& noiseGroups()
{
    // These bounds run one ahead of the indexes in noiseSpecs: the two thresholds are specs 0 and
    // 1 but rows 1 and 2, and row 0 is none of the specs.
    static const std::vector<GroupSpec> groups{
        {std::nullopt, 0, 1}, {"Spatial Threshold", 1, 3}, {"Global Blend", 3, 4}};
    return groups;
}

const std::array<const char*, 3>& noiseRadiusTitles()
{
    static const std::array<const char*, 3> titles{"Small", "Medium", "Large"};
    return titles;
}

// The range is in shown units, so the clamp must come before the division: 250 typed into Blend
// becomes 100 and is stored as 1.0.
double noiseStored(const NoiseSpec& spec, double shown) { return spec.range.clamp(shown) / spec.scale; }

const std::array<MatteSpec, 5>& matteSpecs()
{
    using M = MatteFinesse;
    static const std::array<MatteSpec, 5> specs{{
        {"Blur Radius", member<M, &M::blurRadius>(),
         "Softens the selection's edges and the speckles a noisy picture makes in it"},
        {"Clean Black", member<M, &M::cleanBlack>(),
         "Removes weak selection outside the subject (speckles in the background)"},
        {"Clean White", member<M, &M::cleanWhite>(), "Fills weak gaps inside the selection"},
        {"Black Clip", member<M, &M::blackClip>(), "Selection below this is none"},
        {"White Clip", member<M, &M::whiteClip>(), "Selection above this is full"},
    }};
    return specs;
}

const std::vector<GroupSpec>& matteGroups()
{
    static const std::vector<GroupSpec> groups{{std::nullopt, 0, 3}, {"Levels", 3, 5}};
    return groups;
}

void setMatteValue(const MatteSpec& spec, double value, QualifierSettings& qualifier)
{
    // A qualifier without a refinement starts from the default one, so the other four values stay
    // at their defaults.
    MatteFinesse finesse = qualifier.finesse.value_or(MatteFinesse());
    spec.key.set(finesse, matteRange.clamp(value));
    if (finesse.isActive())
        qualifier.finesse = finesse;
    else
        qualifier.finesse.reset();
}

} // namespace inspector
