#pragma once
// A node of a clip's grade graph: a named list of tools with a grade of its own for their settings.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/CorrectionStage.hpp"
#include "core/model/Grade.hpp"
#include "core/model/JsonCoding.hpp"

// A node shared by a clip group: placed before ("pre") or after ("post") each member's own nodes.
enum class GroupPart { pre, post };

template<> struct json::EnumNames<GroupPart> {
    static constexpr std::array<std::pair<GroupPart, const char*>, 2> table{
        {{GroupPart::pre, "pre"}, {GroupPart::post, "post"}}};
};

struct Flow {
    std::string name;
    std::vector<std::string> tools;
    std::optional<bool> bypassed;
    std::optional<std::vector<std::string>> history;
    Grade settings;
    std::optional<GroupPart> group;
    std::optional<std::vector<double>> position;

    // The fixed tool names besides the seven stage names.
    static constexpr const char* input = "CST de entrada";
    static constexpr const char* output = "CST de saída";
    static constexpr const char* lut = "Custom LUT";
    static constexpr const char* sharpen = "Sharpen";
    static constexpr const char* midGray = "Mid Gray";
    static constexpr const char* skinFalseColor = "Skin False Color";
    static constexpr const char* falseColor = "False Color";
    static constexpr const char* noiseReduction = "Noise Reduction";
    static constexpr const char* qualifier = "Qualifier";
    static constexpr const char* window = "Mask Window";

    // Every tool name a node can hold, in the order of the tool library.
    static const std::array<const char*, 17>& toolNames();

    bool holds(std::string_view tool) const;
    bool isBypassed() const { return bypassed.value_or(false); }

    // Defined out of line: Grade and Flow compare through each other.
    bool operator==(const Flow&) const;
};

template<> struct json::Coding<Flow> {
    static Value encode(const Flow& flow);
    static Flow decode(const Value& value);
};
