/*
 * Describes the Basic Adjustments rows in fixed tables and moves their values in and out of a
 * grade. A row number is the shared key: it indexes the specs and tool names, bounds the groups
 * and selects the case in basicValue and setBasicValue. A change to the row order therefore has to
 * be made in all of these places together. Nested values may be absent from a grade, so reading
 * falls back to 0 and writing creates them.
 */
#include "app/inspector/BasicAdjustments.hpp"

#include <algorithm>

namespace inspector {

const std::array<BasicSpec, basicRowCount>& basicSpecs()
{
    // Fields in order: name, range, neutral value, drag step, signed text.
    static const std::array<BasicSpec, basicRowCount> specs{{
        {"Exposure", {-8, 8}, 0, 0.01, true},
        {"Contrast", {0.5, 2}, 1, 0.005, false},
        {"Saturation", {0, 2}, 1, 0.005, false},
        {"Temperature", {-1, 1}, 0, 0.005, true},
        {"Tint", {-1, 1}, 0, 0.005, true},
        {"Amount", {0, 3}, 0, 0.01, false},
    }};
    return specs;
}

const std::array<std::string, basicRowCount>& basicTools()
{
    // Contrast and saturation share one tool, as do temperature and tint, so six rows name four
    // tools.
    static const std::array<std::string, basicRowCount> tools{
        correction_stage::name(CorrectionStage::exposure), correction_stage::name(CorrectionStage::contrast),
        correction_stage::name(CorrectionStage::contrast), correction_stage::name(CorrectionStage::balance),
        correction_stage::name(CorrectionStage::balance),  Flow::sharpen};
    return tools;
}

const std::vector<GroupSpec>& basicGroups()
{
    // `end` is one past the last row: {3, 5} covers rows 3 and 4. The first group has no title.
    static const std::vector<GroupSpec> groups{{std::nullopt, 0, 3}, {"White Balance", 3, 5}, {"Sharpness", 5, 6}};
    return groups;
}

std::vector<std::string> basicSectionTools()
{
    std::vector<std::string> tools;
    // Keeps the order of first appearance, giving exposure, contrast, balance.
    for (const std::string& tool : basicTools())
        if (tool != Flow::sharpen && std::find(tools.begin(), tools.end(), tool) == tools.end())
            tools.push_back(tool);
    return tools;
}

double basicValue(int row, const Grade& grade)
{
    switch (row) {
    case 0: return grade.exposure;
    case 1: return grade.contrast;
    case 2: return grade.saturation;
    case 3: return grade.whiteBalance ? grade.whiteBalance->temperature : 0.0;
    case 4: return grade.whiteBalance ? grade.whiteBalance->tint : 0.0;
    case 5: return grade.sharpen ? grade.sharpen->amount : 0.0;
    default: return 0.0;
    }
}

void setBasicValue(int row, double value, Grade& grade)
{
    switch (row) {
    case 0: grade.exposure = value; break;
    case 1: grade.contrast = value; break;
    case 2: grade.saturation = value; break;
    case 3:
    case 4: {
        // Starts from the stored balance so that writing temperature keeps tint, and the reverse.
        WhiteBalance balance = grade.whiteBalance.value_or(WhiteBalance());
        (row == 3 ? balance.temperature : balance.tint) = value;
        // Compared as a whole: setting temperature back to its default removes the balance only if
        // tint is at its default too.
        if (balance == WhiteBalance())
            grade.whiteBalance.reset();
        else
            grade.whiteBalance = balance;
        break;
    }
    // Unlike white balance, an amount of 0 does not remove the settings, so the other sharpen
    // values are kept.
    case 5: {
        SharpenSettings sharpen = grade.sharpen.value_or(SharpenSettings());
        sharpen.amount = value;
        grade.sharpen = sharpen;
        break;
    }
    default: break;
    }
}

void clearBasic(Grade& grade)
{
    grade.exposure = 0;
    grade.contrast = 1;
    grade.saturation = 1;
    grade.whiteBalance.reset();
}

void resetBasic(Grade& grade)
{
    clearBasic(grade);
    // Only the amount is cleared, and a grade without sharpen settings does not gain any.
    if (grade.sharpen)
        grade.sharpen->amount = 0;
}

} // namespace inspector
