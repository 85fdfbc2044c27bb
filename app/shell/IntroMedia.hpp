#pragma once
// Where the welcome window's intro comes from: the bundle's "Intro.gif", else the first of
// "Intro.m4v", "Intro.mp4" and "Intro.mov"; with neither, the animation drawn at run time.

#include <filesystem>
#include <optional>

struct IntroMedia {
    enum class Kind { animatedImage, video, drawn };
    Kind kind = Kind::drawn;
    std::filesystem::path file;

    static IntroMedia find(const std::filesystem::path& resources);
};
