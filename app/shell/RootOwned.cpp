/*
 * Resolves a path to the real file, then checks the owner and write permissions of that file and
 * of the folder directly holding it. The first check that fails ends the test and leaves its
 * reason in `why`, which is untouched on success.
 */
#include "app/shell/RootOwned.hpp"

#include <sys/stat.h>

namespace RootOwned {

namespace {

bool ownedByRootAlone(const std::filesystem::path& path, std::string& why)
{
    struct stat facts { };
    if (::lstat(path.c_str(), &facts) != 0) {
        why = path.string() + " cannot be read";
        return false;
    }
    if (facts.st_uid != 0) {
        why = path.string() + " is not owned by root";
        return false;
    }
    // Mode 0755 passes; 0775 fails on the group's write bit.
    if ((facts.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        why = path.string() + " is writable by others than root";
        return false;
    }
    return true;
}

} // namespace

bool trusted(const std::filesystem::path& file, std::string& why)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(file, error);
    if (error) {
        why = file.string() + " cannot be found";
        return false;
    }
    if (!std::filesystem::is_regular_file(real, error)) {
        why = real.string() + " is not a file";
        return false;
    }
    return ownedByRootAlone(real, why) && ownedByRootAlone(real.parent_path(), why);
}

} // namespace RootOwned
