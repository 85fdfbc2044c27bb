/*
 * Reduces a batch of opened URLs to one Action by testing the whole batch for one kind of request
 * after another, so rank between kinds matters more than the order of the URLs.
 */
#include "app/timeline/OpenRequest.hpp"

#include "app/timeline/FcpxmlUrl.hpp"
#include "app/timeline/FinalCutTimeline.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkURL.hpp"

namespace OpenRequest {
namespace {

bool ofScheme(const std::string& url)
{
    const auto parts = FinalCutLink::parseURL(url);
    return parts && parts->scheme == FinalCutLink::urlScheme;
}

} // namespace

Action decide(const std::vector<std::string>& urls)
{
    using Kind = Action::Kind;
    // An accepted URL that yields no path does not end the search: later URLs, then the link
    // rules, still get their turn.
    for (const std::string& url : urls)
        if (FinalCutTimeline::accepts(url))
            if (const auto path = FinalCutTimeline::filePath(url, std::nullopt))
                return {Kind::loadFile, *path, {}};
    if (FinalCutLink::hasHost(urls, FinalCutLink::importHost))
        return {Kind::import, FinalCutLink::incomingTimelineURL(), {}};
    // Comes before the editor test, so a batch holding both links the timeline effect only; an
    // Action carries one instance.
    if (const auto instance = FinalCutLink::instance(urls, FinalCutLink::timelineHost))
        return {Kind::linkTimeline, {}, *instance};
    if (const auto instance = FinalCutLink::instance(urls, FinalCutLink::editorHost))
        return {Kind::linkEditor, {}, *instance};
    if (FinalCutLink::hasHost(urls, FinalCutLink::updateHost))
        return {Kind::update, {}, {}};
    for (const std::string& url : urls)
        if (ofScheme(url))
            return {Kind::front, {}, {}};
    return {};
}

} // namespace OpenRequest
