#pragma once
// What the player's false-colour legend shows for a clip's flows: which flow decides, whether the
// legend switch shows and is on, and the rows.

#include <functional>
#include <string>
#include <vector>

#include "app/preview/ZoneLegendView.hpp"
#include "core/model/Flow.hpp"

struct ZoneLegendState {
    bool buttonVisible = false;
    bool buttonOn = false;
    std::vector<LegendZone> rows;
};

// The range text of a general false-colour zone; scene-referred zones read in stops.
using ZoneRangeText = std::function<QString(const FalseColorSettings::Zone&, bool scene)>;

// The skin-tone rows, top to bottom, each only while its switch is on.
std::vector<LegendZone> skinLegendRows(const SkinFalseColorSettings& settings);
// One row per zone of the mode's table, leaving out the zones switched off (the first 64 only).
std::vector<LegendZone> falseColorLegendRows(const FalseColorSettings& settings, const ZoneRangeText& rangeText);
// The legend of a clip's flows; none of them counts while `bypass` is on or when it is bypassed.
// A skin-tone flow decides over a general one.
ZoneLegendState zoneLegendState(const std::vector<Flow>& flows, bool bypass, const ZoneRangeText& rangeText);
// Rows are replaced only when their names or ranges differ (a change of colour alone does not).
bool sameLegendText(const std::vector<LegendZone>& a, const std::vector<LegendZone>& b);
// The legend switch now `on`: the legend setting of the flow that decides (the first flow not
// bypassed with the skin-tone tool, else with the false-colour tool) follows it. False when no flow
// decides.
bool setLegendShown(std::vector<Flow>& flows, bool on);
