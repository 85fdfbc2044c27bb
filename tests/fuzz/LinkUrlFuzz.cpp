// URLs the application is opened with, one a line: their parts, the link's hosts and instances,
// and the rule that decides what the application does.

#include <algorithm>
#include <string>
#include <vector>

#include "app/timeline/OpenRequest.hpp"
#include "core/link/LinkURL.hpp"
#include "tests/fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::useOwnHome();
    std::vector<std::string> urls;
    const std::string_view text = fuzzing::text(data, size);
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        urls.emplace_back(text.substr(start, end - start));
        (void)FinalCutLink::parseURL(urls.back());
        start = end + 1;
    }
    for (const char* host : {FinalCutLink::editorHost, FinalCutLink::timelineHost, FinalCutLink::importHost}) {
        (void)FinalCutLink::hasHost(urls, host);
        (void)FinalCutLink::instance(urls, host);
    }
    (void)OpenRequest::decide(urls);
    return 0;
}
