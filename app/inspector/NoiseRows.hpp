#pragma once
// The Noise Reduction and Refine Matte rows. Noise rows show the setting times a scale; the matte
// rows all run 0...100 and show the value itself.

#include <array>
#include <vector>

#include "app/inspector/ControlRow.hpp"
#include "core/model/MatteFinesse.hpp"
#include "core/model/NoiseSettings.hpp"
#include "core/model/QualifierSettings.hpp"

namespace inspector {

struct NoiseSpec {
    const char* name;
    SettingKey<NoiseSettings> key;
    ValueRange range;
    double scale;
    const char* tip;
    // The field's drag step: 1 for the percentage row, 0.5 for the thresholds.
    double step() const { return scale == 100 ? 1.0 : 0.5; }
};

inline constexpr int noiseTagBase = 700;
inline constexpr int matteTagBase = 800;

const std::array<NoiseSpec, 3>& noiseSpecs();
const std::vector<GroupSpec>& noiseGroups();
// The Radius pop-up's items; the index is the setting's radius.
const std::array<const char*, 3>& noiseRadiusTitles();
// The stored value for a shown one: clamped into the row's range, then divided by its scale.
double noiseStored(const NoiseSpec& spec, double shown);

struct MatteSpec {
    const char* name;
    SettingKey<MatteFinesse> key;
    const char* tip;
};
inline constexpr ValueRange matteRange{0, 100};

const std::array<MatteSpec, 5>& matteSpecs();
const std::vector<GroupSpec>& matteGroups();
// Row `row` of the qualifier's refinement set to `value` (clamped to 0...100); a refinement that
// comes back neutral is not kept.
void setMatteValue(const MatteSpec& spec, double value, QualifierSettings& qualifier);

} // namespace inspector
