#pragma once
// The JSON text writer behind json::compact and json::pretty: the same text as nlohmann-json's
// dump (sorted keys, its shortest round-trip numbers, invalid UTF-8 replaced), written straight
// into the caller's buffer so that large documents are not copied and re-indented.

#include <string>

#include <nlohmann/json.hpp>

namespace json {

// Appends value as dump(-1) would write it.
void appendCompact(std::string& out, const nlohmann::json& value);
// Appends value as dump(2) would write it, every line after the first indented by 2 * level more
// spaces, so that it can sit inside a document already written up to that depth.
void appendPretty(std::string& out, const nlohmann::json& value, int level = 0);

} // namespace json
