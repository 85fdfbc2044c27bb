/*
 * Turns the attribute text of FCPXML elements into numbers, times, time maps, gains and valid
 * UTF-8. The readers build on each other, from attribute through number to seconds, and answer
 * malformed input with an empty optional, leaving the default to the caller. timeMap collects the
 * points that retimePoints later samples over a clip's range, and volume folds several elements
 * into one gain. No state is kept, but the views that attribute returns point into the document's
 * own memory.
 */
#include "app/timeline/FcpxmlValues.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/model/Utf8.hpp"

namespace FinalCutTimeline {

namespace {

// Swift-style number text may carry a leading "+", which from_chars does not take.
std::string_view withoutPlus(std::string_view text)
{
    // "+5" becomes "5", but "+-5" is left whole so that from_chars rejects it instead of reading
    // -5. A lone "+" is kept and fails as well.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

bool attributeIs(const pugi::xml_node& element, const char* name, std::string_view expected)
{
    // A missing attribute matches no expected value, so a default has to be handled by the caller.
    const auto value = attribute(element, name);
    return value && *value == expected;
}

// Silence at or below this level.
constexpr double kSilenceDecibels = -96.0;

// Multiplies the gain by one "adjust-volume" element's amount, when that reads.
void applyAdjustment(const pugi::xml_node& adjustment, std::optional<double>& gain)
{
    auto amount = attribute(adjustment, "amount");
    // The length check comes first because size() - 2 would wrap around on shorter text. A bare
    // "dB" passes here and fails later as an empty number.
    if (!amount || amount->size() < 2 || amount->substr(amount->size() - 2) != "dB")
        return;
    std::string_view rest = amount->substr(0, amount->size() - 2);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    const auto decibels = number(rest);
    if (!decibels)
        return;
    // Decibels become a linear amplitude factor: 0 dB gives 1, -6 dB about 0.501, and -96 dB or
    // less exactly 0.
    const double factor = *decibels <= kSilenceDecibels ? 0.0 : std::pow(10.0, *decibels / 20.0);
    // Factors multiply, so two adjustments of -6 dB give about 0.251. The gain stays empty until
    // one amount reads, which keeps "no adjustment" apart from a gain of 1.
    const double next = factor * gain.value_or(1.0);
    // A gain that no file could hold is ignored rather than carried into the project.
    if (std::isfinite(next))
        gain = next;
}

void applyAdjustments(const pugi::xml_node& element, std::optional<double>& gain)
{
    for (const pugi::xml_node child : element.children("adjust-volume"))
        if (child.type() == pugi::node_element)
            applyAdjustment(child, gain);
}

bool sourceIsOff(const pugi::xml_node& source)
{
    if (const auto active = attribute(source, "active"))
        if (*active == "0")
            return true;
    return attributeIs(source, "enabled", "0");
}

} // namespace

bool isElement(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

pugi::xml_node firstChild(const pugi::xml_node& node, const char* name)
{
    for (const pugi::xml_node child : node.children(name))
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

std::optional<std::string_view> attribute(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute a = element.attribute(name);
    if (!a)
        return std::nullopt;
    // An attribute that is present but empty gives an empty view, not nothing.
    return std::string_view(a.value());
}

std::optional<double> number(std::string_view text)
{
    text = withoutPlus(text);
    if (text.empty())
        return std::nullopt;
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan" and stops quietly at trailing text, so finiteness
    // and the end position are checked too.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> seconds(std::optional<std::string_view> text)
{
    if (!text || text->empty() || text->back() != 's')
        return std::nullopt;
    const std::string_view body = text->substr(0, text->size() - 1);
    const size_t slash = body.find('/');
    if (slash == std::string_view::npos)
        return number(body);
    if (body.find('/', slash + 1) != std::string_view::npos)
        return std::nullopt;
    // "1001/30000s" is split into 1001 and 30000 and gives about 0.0334. A zero or negative
    // denominator is refused.
    const auto numerator = number(body.substr(0, slash));
    const auto denominator = number(body.substr(slash + 1));
    if (!numerator || !denominator || *denominator <= 0.0)
        return std::nullopt;
    // Two finite numbers can still overflow here, as 1e300 over 1e-300 does.
    const double quotient = *numerator / *denominator;
    if (!std::isfinite(quotient))
        return std::nullopt;
    return quotient;
}

std::optional<double> seconds(const pugi::xml_node& element, const char* name)
{
    return seconds(attribute(element, name));
}

std::optional<TimeMap> timeMap(const pugi::xml_node& element)
{
    const pugi::xml_node map = firstChild(element, "timeMap");
    if (!map)
        return TimeMap{};
    TimeMap points;
    for (const pugi::xml_node point : map.children("timept")) {
        if (point.type() != pugi::node_element)
            continue;
        const auto time = seconds(point, "time");
        const auto value = seconds(point, "value");
        if (time && value)
            points.emplace_back(*time, *value);
    }
    // The sort is stable so that points sharing a time keep their document order, which decides
    // the value before and after a jump.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (points.size() < 2)
        return std::nullopt;
    return points;
}

std::optional<RetimePoints> retimePoints(const TimeMap& map, double local, double duration,
                                         const std::function<double(double)>& file)
{
    if (map.empty())
        return std::nullopt;
    // Both ends of the range and each map point strictly between them are sampled, since the map
    // is linear between its points. With the map (0,0), (4,8), (10,11), local 2 and duration 6,
    // the samples are 2, 4 and 8, their values 4, 8 and 10, and their offsets 0, 2 and 6.
    std::vector<double> samples{local};
    for (const auto& point : map)
        if (local < point.first && point.first < local + duration)
            samples.push_back(point.first);
    samples.push_back(local + duration);

    const auto valueAt = [&map](double f) {
        if (map.size() < 2)
            return map.front().second;
        // The last segment is the default, so a time past the final point is extrapolated along
        // it: in a map ending (4,8), (10,11), time 12 gives 12. Times before the first point
        // extend the first segment in the same way.
        size_t l = map.size() - 1;
        for (size_t i = 1; i < map.size(); ++i)
            if (map[i].first >= f) {
                l = i;
                break;
            }
        const auto [ta, va] = map[l - 1];
        const auto [tb, vb] = map[l];
        // Two points at the same time would divide by zero; the earlier one's value is used.
        if (ta == tb)
            return va;
        return va + (f - ta) * (vb - va) / (tb - ta);
    };

    RetimePoints points;
    points.reserve(samples.size());
    for (const double f : samples)
        points.push_back({f - local, file(valueAt(f))});
    return points;
}

std::optional<double> volume(const pugi::xml_node& element)
{
    std::optional<double> gain;
    applyAdjustments(element, gain);

    bool anySource = false;
    bool allOff = true;
    for (const pugi::xml_node child : element.children()) {
        if (!isElement(child, "audio-channel-source") && !isElement(child, "audio-role-source"))
            continue;
        anySource = true;
        allOff = allOff && sourceIsOff(child);
    }
    // Silence needs at least one source and every source off, and it overrides the amounts read so
    // far. allOff starts true, so without anySource an element with no sources would be muted.
    if (anySource && allOff)
        return 0.0;

    bool anyAudio = false;
    bool allDisabled = true;
    for (const pugi::xml_node child : element.children("audio")) {
        if (child.type() != pugi::node_element)
            continue;
        anyAudio = true;
        allDisabled = allDisabled && attributeIs(child, "enabled", "0");
    }
    if (anyAudio && allDisabled)
        return 0.0;

    // Amounts inside "audio" children multiply onto the element's own. This comes last because a
    // muted element has already returned 0.
    for (const pugi::xml_node child : element.children("audio"))
        if (child.type() == pugi::node_element)
            applyAdjustments(child, gain);
    return gain;
}

std::optional<int> lane(const pugi::xml_node& element)
{
    const auto value = attribute(element, "lane");
    if (!value)
        return std::nullopt;
    const std::string_view digits = withoutPlus(*value);
    if (digits.empty())
        return std::nullopt;
    int result = 0;
    const char* end = digits.data() + digits.size();
    // Parsing to an int stops at the first non-digit, so "1.5" is refused by the end check, and a
    // value too large for int by the error code.
    const auto [ptr, ec] = std::from_chars(digits.data(), end, result);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return result;
}

std::string text(std::string_view bytes)
{
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        // A length of 0 means no valid sequence starts here. Moving on by a single byte keeps the
        // loop advancing and lets valid text right after a bad byte survive.
        if (const size_t length = utf8::sequenceLength(bytes, i); length > 0) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

} // namespace FinalCutTimeline
