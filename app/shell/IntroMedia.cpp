#include "app/shell/IntroMedia.hpp"

#include <array>
#include <system_error>

IntroMedia IntroMedia::find(const std::filesystem::path& resources)
{
    std::error_code error;
    const std::filesystem::path gif = resources / "Intro.gif";
    if (std::filesystem::is_regular_file(gif, error))
        return {Kind::animatedImage, gif};
    for (const char* extension : std::array{"m4v", "mp4", "mov"}) {
        const std::filesystem::path video = resources / (std::string("Intro.") + extension);
        if (std::filesystem::is_regular_file(video, error))
            return {Kind::video, video};
    }
    return {};
}
