/*
 * Builds the scheme's URLs and takes received ones apart. Parsing cuts from the outside in:
 * scheme, fragment, query, then host, and a malformed percent escape in the host or the query
 * rejects the whole URL. The lookups parse the full list first and then take the first entry whose
 * scheme and host match exactly, so an unreadable URL is passed over and does not end the search.
 */
#include "core/link/LinkURL.hpp"

#include <algorithm>
#include <cctype>

#include "core/model/PercentEncoding.hpp"

namespace FinalCutLink {
namespace {

bool validScheme(std::string_view scheme)
{
    // The empty check comes first because front() needs a character; a scheme must start with a
    // letter, so "1a:" is refused.
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front())))
        return false;
    for (const char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

// The host of "user@host:port".
std::string_view hostOfAuthority(std::string_view authority)
{
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    // A leading "[" marks an IPv6 literal, whose colons belong to the address, so it is kept as
    // written. front() is reached only after a colon was found, so the text is not empty.
    if (const auto port = authority.rfind(':'); port != std::string_view::npos && authority.front() != '[')
        authority = authority.substr(0, port);
    return authority;
}

// "a=1&b&c=" as (a, 1), (b, none), (c, ""); nothing when an escape is malformed.
std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> queryItems(std::string_view query)
{
    std::vector<std::pair<std::string, std::optional<std::string>>> items;
    std::size_t start = 0;
    // "<=" lets the empty text after a trailing "&" count as an item: for "a=1&" start goes 0, 4,
    // then 5, which ends the loop.
    while (start <= query.size()) {
        const auto end = std::min(query.find('&', start), query.size());
        const std::string_view item = query.substr(start, end - start);
        const auto equals = item.find('=');
        // Without "=", equals is npos and substr takes the whole item as the name.
        auto name = percent_encoding::decode(item.substr(0, equals));
        std::optional<std::string> value;
        if (equals != std::string_view::npos) {
            value = percent_encoding::decode(item.substr(equals + 1));
            if (!value)
                return std::nullopt;
        }
        if (!name)
            return std::nullopt;
        items.emplace_back(std::move(*name), std::move(value));
        start = end + 1;
    }
    return items;
}

// The result points into the vector passed in, so the caller must keep that vector alive while
// using it.
const URLParts* firstWithHost(const std::vector<std::optional<URLParts>>& parsed, std::string_view host)
{
    for (const auto& parts : parsed)
        if (parts && parts->scheme == urlScheme && parts->host == host)
            return &*parts;
    return nullptr;
}

std::vector<std::optional<URLParts>> parseAll(const std::vector<std::string>& urls)
{
    std::vector<std::optional<URLParts>> parsed;
    parsed.reserve(urls.size());
    for (const std::string& url : urls)
        parsed.push_back(parseURL(url));
    return parsed;
}

} // namespace

std::string linkURL(std::string_view host, std::optional<std::string_view> instance)
{
    std::string url = std::string(urlScheme) + "://" + std::string(host);
    if (instance)
        url += std::string("?") + instanceQueryItem + "=" + percent_encoding::encode(*instance);
    return url;
}

std::optional<URLParts> parseURL(std::string_view url)
{
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || !validScheme(url.substr(0, colon)))
        return std::nullopt;
    URLParts parts;
    parts.scheme = std::string(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    // The fragment goes before the search for "?", so a question mark behind "#" starts no query.
    rest = rest.substr(0, rest.find('#'));
    const auto question = rest.find('?');
    const std::string_view query = question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);
    rest = rest.substr(0, question);
    if (rest.substr(0, 2) == "//") {
        const std::string_view authority = rest.substr(2);
        parts.host = percent_encoding::decode(hostOfAuthority(authority.substr(0, authority.find('/'))));
        if (!parts.host)
            return std::nullopt;
    }
    if (!query.empty()) {
        auto items = queryItems(query);
        if (!items)
            return std::nullopt;
        parts.queryItems = std::move(*items);
    }
    return parts;
}

bool hasHost(const std::vector<std::string>& urls, std::string_view host)
{
    return firstWithHost(parseAll(urls), host) != nullptr;
}

std::optional<std::string> instance(const std::vector<std::string>& urls, std::string_view host)
{
    // Held in a local because parts points into it.
    const auto parsed = parseAll(urls);
    const URLParts* const parts = firstWithHost(parsed, host);
    if (!parts)
        return std::nullopt;
    for (const auto& [name, value] : parts->queryItems)
        if (name == instanceQueryItem)
            return value;
    return std::nullopt;
}

} // namespace FinalCutLink
