#include "extension/IncomingTimelineURL.hpp"

#include "core/link/LinkFolder.hpp"
#include "platform/paths/Paths.hpp"

namespace extension {

bool IncomingTimelineURL(std::filesystem::path& file, std::error_code& error)
{
    std::filesystem::path home;
    if (!platform::paths::accountHome(home, error))
        return false;
    // The link folder's place inside the data folder, as the application names it; the data folder
    // by the application's rule, from the real home.
    const std::filesystem::path inData =
        FinalCutLink::incomingTimelineURL().lexically_relative(platform::paths::dataHome());
    file = platform::paths::dataHome(home) / inData;
    return true;
}

} // namespace extension
