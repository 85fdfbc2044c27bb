#pragma once
// Where the welcome window's intro comes from: the bundle's "Intro.gif", else the animation drawn at
// run time. Videos are not played: the media back end of some systems hangs on them.

#include <filesystem>
#include <optional>

struct IntroMedia {
    enum class Kind { animatedImage, drawn };
    Kind kind = Kind::drawn;
    std::filesystem::path file;

    static IntroMedia find(const std::filesystem::path& resources);
};
