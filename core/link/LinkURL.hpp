#pragma once
// The application's URL scheme "quorinpro": the URLs the extension and the plug-in open, and the
// reading of the URLs the application is opened with.
//
//   quorinpro://import                    load the project waiting in incoming.fcpxml
//   quorinpro://open                      bring the application to the front
//   quorinpro://editor?instance=<id>      link that per-clip effect (without a query: front)
//   quorinpro://timeline?instance=<id>    link that timeline effect
//   quorinpro://update                    show the available application update

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace FinalCutLink {

inline constexpr const char* urlScheme = "quorinpro";
inline constexpr const char* importHost = "import";
inline constexpr const char* openHost = "open";
inline constexpr const char* editorHost = "editor";
inline constexpr const char* timelineHost = "timeline";
inline constexpr const char* updateHost = "update";
inline constexpr const char* instanceQueryItem = "instance";

// "quorinpro://<host>", with "?instance=<id>" (percent-encoded) when an instance is given.
std::string linkURL(std::string_view host, std::optional<std::string_view> instance = std::nullopt);

// The parts of a URL that the scheme's handling looks at. Scheme and host are as written (no case
// folding); query items are percent-decoded, and an item without "=" has no value.
struct URLParts {
    std::string scheme;
    std::optional<std::string> host;
    std::vector<std::pair<std::string, std::optional<std::string>>> queryItems;
};

// Nothing for a text without a scheme or with a malformed percent escape.
std::optional<URLParts> parseURL(std::string_view url);

// True when some URL has the scheme "quorinpro" and exactly this host.
bool hasHost(const std::vector<std::string>& urls, std::string_view host);

// The instance named by the first URL of the scheme with exactly this host: the value of its first
// "instance" item, when that item has a value ("instance=" gives an empty one). Later URLs with the
// host are not examined. The text is not checked here; callers check it as an instance id, so an
// empty value names an instance that links nothing.
std::optional<std::string> instance(const std::vector<std::string>& urls, std::string_view host);

} // namespace FinalCutLink
