#pragma once
// Things an attacker or an accident can put where a reader expects a small regular file: a FIFO,
// which blocks a plain open and read for ever, and a symbolic link to /dev/zero, which never ends.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace testing_support {

enum class HostileFile { fifo, endlessDevice };

inline const std::vector<HostileFile>& hostileFiles()
{
    static const std::vector<HostileFile> all = {HostileFile::fifo, HostileFile::endlessDevice};
    return all;
}

inline std::string nameOf(HostileFile kind) { return kind == HostileFile::fifo ? "a FIFO" : "a link to /dev/zero"; }

// Puts the hostile file at path, replacing whatever is there.
inline void plantHostileFile(const std::filesystem::path& path, HostileFile kind)
{
    std::filesystem::remove(path);
    std::filesystem::create_directories(path.parent_path());
    if (kind == HostileFile::fifo) {
        if (::mkfifo(path.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo failed: " + path.string());
    } else {
        std::filesystem::create_symlink("/dev/zero", path);
    }
}

} // namespace testing_support
