#pragma once
// Where the extension leaves a dropped project for the application.

#include <filesystem>
#include <system_error>

namespace extension {

// incoming.fcpxml in the link folder of the home folder that the user database gives the real
// user, not the one $HOME names: the host may run the extension with a home of its own. The data
// folder follows the application's rule, so $XDG_DATA_HOME moves it for both. False, with error
// set, when the user database gives no home.
bool IncomingTimelineURL(std::filesystem::path& file, std::error_code& error);

} // namespace extension
