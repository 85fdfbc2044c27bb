#pragma once
// The status-line texts of the white-balance eyedroppers: their prompts and what a pick stored.

#include <QString>

#include "core/model/AdvancedWhiteBalance.hpp"

namespace balance_status {

QString primariesPrompt();
QString basicPrompt();
QString advancedPrompt();

QString primariesPick(double temperature, double tint, bool neutral);
QString basicPick(double temperature, double tint, bool neutral);
// The channel offsets as the wheel applies them (times the intensity).
QString advancedPick(const AdvancedWhiteBalance& value, bool neutral);

} // namespace balance_status
