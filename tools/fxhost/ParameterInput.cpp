/*
 * Turns key=value text and JSON into parameter values, and parameters back into JSON.
 * applyAssignment and applyFile find the parameter by key, convert the value by the parameter's
 * kind through parseValue or jsonValue, and store it with assign, which can still refuse it. Input
 * that does not fit ends in a HostError with the reason. describe goes the other way and lists the
 * parameters with their current and default values.
 */
#include "tools/fxhost/ParameterInput.hpp"

#include <algorithm>
#include <charconv>

#include "platform/paths/Files.hpp"
#include "tools/fxhost/ServiceLibrary.hpp"

namespace fxhost {

using nlohmann::json;
using platform::fxplug::FxParameterKind;

namespace {

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::optional<double> number(std::string_view text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: "12px" stops at the p and gives nothing, as do empty
    // text and a leading space.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int32_t menuIndex(const Parameter& p, std::string_view text)
{
    int32_t index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    // An index wins over a name, so "2" means index 2 even if an entry is called "2". The range is
    // left to the caller's check. A number too large for int32_t falls through to the name search.
    if (error == std::errc() && end == text.data() + text.size())
        return index;
    const auto it = std::find(p.menuEntries.begin(), p.menuEntries.end(), text);
    if (it == p.menuEntries.end())
        throw HostError("the menu of " + inQuotes(p.name) + " has no entry " + inQuotes(text));
    // With entries Low and High, "High" gives 1; of equal entries the first is taken.
    return int32_t(it - p.menuEntries.begin());
}

ParameterValue checked(const Parameter& p, ParameterValue value)
{
    const std::string why = misfit(p, value);
    if (!why.empty())
        throw HostError(inQuotes(p.name) + ": " + why);
    return value;
}

} // namespace

ParameterValue parseValue(const Parameter& p, std::string_view text)
{
    switch (p.kind) {
    case FxParameterKind::floatSlider: {
        const auto value = number(text);
        if (!value)
            throw HostError(inQuotes(p.name) + ": " + inQuotes(text) + " is not a number");
        return checked(p, *value);
    }
    case FxParameterKind::toggle:
        if (text == "1" || text == "true" || text == "on")
            return true;
        if (text == "0" || text == "false" || text == "off")
            return false;
        throw HostError(inQuotes(p.name) + ": " + inQuotes(text) + " is not on or off");
    case FxParameterKind::popup: return checked(p, menuIndex(p, text));
    case FxParameterKind::point: {
        // Without a comma the first substr takes the whole text and y stays empty, so "5" is
        // refused. "1,2,3" is refused too, because "2,3" is not one number.
        const size_t comma = text.find(',');
        const auto x = number(text.substr(0, comma));
        const auto y = comma == std::string_view::npos ? std::nullopt : number(text.substr(comma + 1));
        if (!x || !y)
            throw HostError(inQuotes(p.name) + ": " + inQuotes(text) + " is not a point \"x,y\"");
        return checked(p, Point{*x, *y});
    }
    case FxParameterKind::string:
    case FxParameterKind::custom: return std::string(text);
    case FxParameterKind::pushButton: break;
    }
    throw HostError(inQuotes(p.name) + " is a push button and holds no value");
}

ParameterValue jsonValue(const Parameter& p, const json& value)
{
    switch (p.kind) {
    case FxParameterKind::floatSlider:
        if (!value.is_number())
            throw HostError(inQuotes(p.name) + ": the value is not a number");
        return checked(p, value.get<double>());
    case FxParameterKind::toggle:
        if (!value.is_boolean())
            throw HostError(inQuotes(p.name) + ": the value is not true or false");
        return value.get<bool>();
    case FxParameterKind::popup:
        // The number 2 is an index, while 2.0 is neither integer nor string and is refused. The
        // string "2" goes through menuIndex and also means index 2.
        if (value.is_number_integer())
            return checked(p, value.get<int32_t>());
        if (value.is_string())
            return checked(p, menuIndex(p, value.get<std::string>()));
        throw HostError(inQuotes(p.name) + ": the value is not a menu index or entry");
    case FxParameterKind::point:
        // The tests run left to right, so the elements are looked at only once the size is known
        // to be 2.
        if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
            throw HostError(inQuotes(p.name) + ": the value is not a point [x, y]");
        return checked(p, Point{value[0].get<double>(), value[1].get<double>()});
    case FxParameterKind::string:
    case FxParameterKind::custom:
        if (!value.is_string())
            throw HostError(inQuotes(p.name) + ": the value is not text");
        return value.get<std::string>();
    case FxParameterKind::pushButton: break;
    }
    throw HostError(inQuotes(p.name) + " is a push button and holds no value");
}

void applyAssignment(HostParameters& parameters, std::string_view assignment)
{
    // Only the first equals sign splits: "title=a=b" gives the value "a=b", and "title=" gives an
    // empty one.
    const size_t equals = assignment.find('=');
    if (equals == std::string_view::npos)
        throw HostError(inQuotes(assignment) + " is not of the form key=value");
    const std::string_view key = assignment.substr(0, equals);
    const auto parameter = parameters.find(key);
    if (!parameter)
        throw HostError("the effect has no parameter " + inQuotes(key));
    std::string error;
    if (!parameters.assign(parameter->id, parseValue(*parameter, assignment.substr(equals + 1)), error))
        throw HostError(inQuotes(parameter->name) + ": " + error);
}

void applyFile(HostParameters& parameters, const std::filesystem::path& file)
{
    std::string text;
    std::error_code error;
    if (!platform::files::readWhole(file, text, error, 64u << 20))
        throw HostError(file.string() + ": " + error.message());
    // With exceptions turned off, a syntax error gives a discarded value, which the next test
    // catches.
    const json object = json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        throw HostError(file.string() + ": not a JSON object of parameter values");
    // Values are stored one by one, so a failure leaves the earlier ones changed. The JSON object
    // is sorted by key, not by file order: if "21" and "Amount" name the same parameter, "Amount"
    // comes last and wins.
    for (const auto& [key, value] : object.items()) {
        const auto parameter = parameters.find(key);
        if (!parameter)
            throw HostError(file.string() + ": the effect has no parameter " + inQuotes(key));
        try {
            std::string why;
            if (!parameters.assign(parameter->id, jsonValue(*parameter, value), why))
                throw HostError(inQuotes(parameter->name) + ": " + why);
        } catch (const HostError& fault) {
            // Messages from jsonValue and assign do not name the file, so it is added here.
            throw HostError(file.string() + ": " + fault.what());
        }
    }
}

json toJson(const ParameterValue& value)
{
    // Writes the shapes jsonValue accepts, so values can be read back; the null of a push button
    // is the exception.
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<T, Point>)
                return json::array({v.x, v.y});
            else
                return v;
        },
        value);
}

json describe(const HostParameters& parameters)
{
    json list = json::array();
    for (const Parameter& p : parameters.parameters()) {
        json entry{{"id", p.id},       {"name", p.name},           {"kind", kindName(p.kind)},
                   {"flags", p.flags}, {"value", toJson(p.value)}, {"default", toJson(p.defaultValue)}};
        // The keys below exist only for their own kind, so a reader has to look at "kind" first.
        if (p.kind == FxParameterKind::popup)
            entry["entries"] = p.menuEntries;
        if (p.kind == FxParameterKind::floatSlider)
            entry["range"] = json::array({p.minimum, p.maximum});
        if (p.kind == FxParameterKind::pushButton)
            entry["selector"] = p.selector;
        list.push_back(std::move(entry));
    }
    return list;
}

} // namespace fxhost
