#pragma once
// What the harnesses share: the input as text, and a home folder of their own for the readers that
// take their input from a file of the link folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzzing {

inline std::string_view text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Points HOME and the XDG folders at a fresh temporary folder, once per process.
inline void useOwnHome()
{
    static const bool done = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorin-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        ::setenv("HOME", pattern.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
        return true;
    }();
    (void)done;
}

// Replaces the file with the input, making its folder first.
inline void plant(const std::filesystem::path& file, std::string_view bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The instance of the link folder the harnesses read.
inline constexpr const char* kInstance = "0B6E3A1C-6F7D-4B5E-9A2F-3C4D5E6F7A8B";

} // namespace fuzzing
