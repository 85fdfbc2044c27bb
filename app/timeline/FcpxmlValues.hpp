#pragma once
// The value forms of FCPXML attributes: rational times, time maps, retime points, volume, lanes
// and text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace FinalCutTimeline {

// (time, value) pairs sorted by time.
using TimeMap = std::vector<std::pair<double, double>>;
using RetimePoints = std::vector<std::vector<double>>;

// A plain number in C-locale notation (an optional sign, decimals, exponent), the whole text
// consumed and the result finite.
std::optional<double> number(std::string_view text);

// "1001/30000s" or "5s" in seconds; anything else, or no text, gives nothing.
std::optional<double> seconds(std::optional<std::string_view> text);
// The named attribute of the element read as a time.
std::optional<double> seconds(const pugi::xml_node& element, const char* attribute);

// The element's first "timeMap": empty without one, nothing when it has fewer than two readable points.
std::optional<TimeMap> timeMap(const pugi::xml_node& element);

// Samples the map over [local, local + duration] into [offset, file seconds] points, turning map
// values into file seconds with file; nothing for an empty map.
std::optional<RetimePoints> retimePoints(const TimeMap& map, double local, double duration,
                                         const std::function<double(double)>& file);

// The linear audio gain the element's volume adjustments and channel switches give, if any.
std::optional<double> volume(const pugi::xml_node& element);

// A "lane" attribute: a decimal integer, nothing when missing or not one.
std::optional<int> lane(const pugi::xml_node& element);

// Whether the node is an element of that name (processing instructions and text have names too).
bool isElement(const pugi::xml_node& node, const char* name);
// The first child element of that name, or a null node.
pugi::xml_node firstChild(const pugi::xml_node& node, const char* name);

// The attribute's text, or nothing when the element does not have it.
std::optional<std::string_view> attribute(const pugi::xml_node& element, const char* name);

// Document text as valid UTF-8: malformed sequences become U+FFFD.
std::string text(std::string_view bytes);

} // namespace FinalCutTimeline
