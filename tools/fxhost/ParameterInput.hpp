#pragma once
// Parameter values from the user: "key=value" arguments and JSON files, where a key is a
// parameter's id or name, and the values as JSON for listing.

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tools/fxhost/HostParameters.hpp"

namespace fxhost {

// The text as a value of the parameter's kind: a number; true/false, on/off or 1/0; a menu index
// or entry; "x,y"; any text. Throws HostError saying what does not fit.
ParameterValue parseValue(const Parameter& parameter, std::string_view text);
// The same from JSON: number, boolean, index or entry text, [x, y], string.
ParameterValue jsonValue(const Parameter& parameter, const nlohmann::json& value);

// "key=value"; throws HostError for an unknown key or a value that does not fit.
void applyAssignment(HostParameters& parameters, std::string_view assignment);
// A JSON object of key: value; throws HostError naming the file and the key.
void applyFile(HostParameters& parameters, const std::filesystem::path& file);

nlohmann::json toJson(const ParameterValue& value);
// Every parameter with its id, name, kind, flags, value and default, in creation order.
nlohmann::json describe(const HostParameters& parameters);

} // namespace fxhost
