#pragma once
// The Basic Adjustments rows: exposure, contrast, saturation, the simple white balance and the
// Sharpen tool's amount. Each row writes a field of the grade itself or of a nested value, and the
// rows belong to different tools.

#include <array>
#include <string>
#include <vector>

#include "app/inspector/ControlRow.hpp"
#include "core/model/Grade.hpp"

namespace inspector {

struct BasicSpec {
    const char* name;
    ValueRange range;
    double neutral;
    double step;
    // The shown text: "%+.2f" when signed, else "%.2f".
    bool sign;
};

inline constexpr int basicRowCount = 6;
const std::array<BasicSpec, basicRowCount>& basicSpecs();
// The tool each row edits.
const std::array<std::string, basicRowCount>& basicTools();
const std::vector<GroupSpec>& basicGroups();
// The section's own tools: those of basicTools without the Sharpen tool, each once.
std::vector<std::string> basicSectionTools();

// What row `row` shows for a grade.
double basicValue(int row, const Grade& grade);
// Writes row `row`'s value: a white balance that comes back neutral is removed, sharpen settings
// start from their defaults and stay.
void setBasicValue(int row, double value, Grade& grade);
// The section's remove edit: exposure 0, contrast 1, saturation 1, no white balance.
void clearBasic(Grade& grade);
// The section's reset edit: the remove edit, and a sharpen amount of 0 when sharpen settings exist.
void resetBasic(Grade& grade);

} // namespace inspector
