#pragma once
// The seven correction stages. A stage's stored name is at once its tool name in a flow, its member
// value in a grade's disabled stages and its JSON value.

#include <optional>
#include <string_view>
#include <vector>

#include "core/model/JsonCoding.hpp"

enum class CorrectionStage { exposure, balance, advancedBalance, wheels, curves, contrast, hueCurves };

template<> struct json::EnumNames<CorrectionStage> {
    static constexpr std::array<std::pair<CorrectionStage, const char*>, 7> table{{
        {CorrectionStage::exposure, "Exposição"},
        {CorrectionStage::balance, "Balanço de branco"},
        {CorrectionStage::advancedBalance, "Advanced White Balance"},
        {CorrectionStage::wheels, "Log Wheels"},
        {CorrectionStage::curves, "Curvas"},
        {CorrectionStage::contrast, "Contraste e saturação"},
        {CorrectionStage::hueCurves, "Hue Curves"},
    }};
};

namespace correction_stage {

inline const char* name(CorrectionStage stage) { return json::storedName(stage); }
// Exact names only; any other string names no stage.
inline std::optional<CorrectionStage> fromName(std::string_view name)
{
    return json::fromStoredName<CorrectionStage>(name);
}
inline std::vector<CorrectionStage> allCases() { return json::allCases<CorrectionStage>(); }

} // namespace correction_stage
