/*
 * Picks a regular Intro.gif; a file system error counts as absent and leaves the drawn default.
 */
#include "app/shell/IntroMedia.hpp"

#include <system_error>

IntroMedia IntroMedia::find(const std::filesystem::path& resources)
{
    std::error_code error;
    const std::filesystem::path gif = resources / "Intro.gif";
    if (std::filesystem::is_regular_file(gif, error))
        return {Kind::animatedImage, gif};
    return {};
}
