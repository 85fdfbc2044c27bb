#include "app/timeline/FcpxmlUrl.hpp"

#include <algorithm>
#include <cctype>

#include "app/timeline/FcpxmlValues.hpp"
#include "core/model/PercentEncoding.hpp"
#include "core/model/Utf8.hpp"

namespace FinalCutTimeline {

namespace {

// Percent escapes decoded; nothing for a broken escape, or for bytes that are no UTF-8 text or
// hold a NUL (no file has such a path).
std::optional<std::string> decoded(std::string_view encoded)
{
    std::optional<std::string> out = percent_encoding::decode(encoded);
    if (!out || out->find('\0') != std::string::npos || !utf8::isValid(*out))
        return std::nullopt;
    return out;
}

// Control characters make a text that is no URL.
bool isUrlText(std::string_view reference)
{
    if (reference.empty())
        return false;
    return std::none_of(reference.begin(), reference.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// The scheme of an absolute URL, lower-cased; nothing for a relative reference.
std::optional<std::string> scheme(std::string_view reference)
{
    if (reference.empty() || !std::isalpha(static_cast<unsigned char>(reference.front())))
        return std::nullopt;
    for (size_t i = 1; i < reference.size(); ++i) {
        const auto c = static_cast<unsigned char>(reference[i]);
        if (c == ':') {
            std::string name(reference.substr(0, i));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            return name;
        }
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    }
    return std::nullopt;
}

// "//authority/path" to "/path"; the authority names the machine, not part of the path.
std::string_view withoutAuthority(std::string_view rest)
{
    if (rest.substr(0, 2) != "//")
        return rest;
    const size_t slash = rest.find('/', 2);
    return slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
}

} // namespace

std::optional<std::string> filePath(std::string_view reference, const std::optional<std::filesystem::path>& base)
{
    if (!isUrlText(reference))
        return std::nullopt;
    // Queries and fragments are no part of a file's path.
    reference = reference.substr(0, std::min(reference.find('?'), reference.find('#')));

    std::string_view encodedPath;
    bool relative = false;
    if (const auto name = scheme(reference)) {
        if (*name != "file")
            return std::nullopt;
        encodedPath = withoutAuthority(reference.substr(name->size() + 1));
        if (encodedPath.empty() || encodedPath.front() != '/')
            return std::nullopt;
    } else {
        if (!base)
            return std::nullopt;
        encodedPath = withoutAuthority(reference);
        relative = encodedPath.empty() || encodedPath.front() != '/';
    }

    const auto path = decoded(encodedPath);
    if (!path)
        return std::nullopt;
    if (!relative)
        return std::filesystem::path(*path).lexically_normal().string();
    std::error_code ignored;
    std::filesystem::path folder = std::filesystem::absolute(*base, ignored).parent_path();
    return (folder / *path).lexically_normal().string();
}

} // namespace FinalCutTimeline
