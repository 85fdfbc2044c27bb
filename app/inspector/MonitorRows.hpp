#pragma once
// The monitoring sections' tables (Mid Gray, Skin False Color, False Color) and the texts their
// sync shows: the 18% code value, the zone ranges, the info lines.

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "app/inspector/ControlRow.hpp"
#include "core/model/FalseColorSettings.hpp"
#include "core/model/MidGraySettings.hpp"
#include "core/model/SkinFalseColorSettings.hpp"
#include "core/model/Transfer.hpp"

namespace inspector {

// Tag bases of the three sections' sliders, fields and check boxes, and of the legend boxes.
inline constexpr int midGrayTagBase = 100;
inline constexpr int skinTagBase = 200;
inline constexpr int falseColorTagBase = 300;
inline constexpr int legendTagBase = 400;
// Pop-up tags.
enum MonitorPopup {
    midGraySpacePopup = 0,
    midGrayRampPopup,
    skinSpacePopup,
    skinPresetPopup,
    falseColorModePopup,
    falseColorSpacePopup
};
inline constexpr int falseColorGrayTag = 300;
inline constexpr int falseColorLegendTag = 301;

const std::array<SliderSpec<MidGraySettings>, 4>& midGraySpecs();
const std::array<CheckSpec<MidGraySettings>, 3>& midGrayChecks();
const std::array<SliderSpec<SkinFalseColorSettings>, 3>& skinSpecs();
const std::array<CheckSpec<SkinFalseColorSettings>, 8>& skinChecks();
const std::array<SliderSpec<FalseColorSettings>, 6>& falseColorSpecs();

struct LegendEntry {
    int check;
    double red, green, blue;
};
// Top to bottom: Clipped, Over, On Target, Under, Far Under.
const std::array<LegendEntry, 5>& skinLegend();

// "Auto", then every transfer's name in declaration order.
const std::vector<QString>& measureTitles();
const std::vector<QString>& rampTitles();
// One item per preset ("Light skin (+1.0 stops)"), then "Custom".
const std::vector<QString>& skinPresetTitles();
const std::vector<QString>& falseColorModes();

// The "Measure As" item of a transfer choice (0 for none), and the choice of an item.
int measureIndex(const std::optional<Transfer>& transfer);
std::optional<Transfer> measureChoice(int index);
QString autoTitle(Transfer signal);
// The preset whose stops equal the target exactly; the "Custom" index otherwise.
int presetIndex(double target);

inline constexpr const char* afterLUTLine = "\nAfter a LUT: set Measure As to what the LUT outputs.";

// The code value of 18% gray in the curve.
double midGrayCode(Transfer curve);
QString midGrayInfo(Transfer curve, bool afterLUTNote);
QString skinInfo(Transfer curve, bool afterLUTNote);
// The five legend labels, top to bottom.
std::array<QString, 5> skinZoneTexts(const SkinFalseColorSettings& skin);

// A false-colour zone's range: stops in scene mode, IRE in the monitor modes.
QString rangeText(const FalseColorSettings::Zone& zone, bool scene);
// The section's info text; the skin note is appended as it is.
QString falseColorInfo(bool scene, Transfer measured, bool afterLUTNote, const QString& skinNote);
inline constexpr const char* skinNoteLine = "\nSkin False Color is on in this grade: the player shows it instead.";
// The most zones any mode has: the number of legend rows.
int legendRowCount();
// Legend box i shows its zone on unless bit i of zonesOff is set (no bit from 64 on).
bool zoneShown(std::int64_t zonesOff, int zone);
std::int64_t withZone(std::int64_t zonesOff, int zone, bool shown);

} // namespace inspector
