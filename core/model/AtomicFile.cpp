#include "model/AtomicFile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace atomic_file {
namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

bool writeAll(int fd, std::string_view bytes)
{
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= size_t(written);
    }
    return true;
}

} // namespace

bool write(const std::filesystem::path& destination, std::string_view bytes, std::error_code& error, unsigned mode)
{
    error.clear();
    const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
    std::string pattern = (folder / ("." + destination.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = lastError();
        return false;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, mode_t(mode) & ~mask) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok)
        error = lastError();
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = lastError();
    }
    if (ok && ::rename(pattern.c_str(), destination.c_str()) != 0) {
        ok = false;
        error = lastError();
    }
    if (!ok)
        ::unlink(pattern.c_str());
    return ok;
}

void writeOrThrow(const std::filesystem::path& destination, std::string_view bytes, unsigned mode)
{
    std::error_code error;
    if (!write(destination, bytes, error, mode))
        throw std::filesystem::filesystem_error("could not write file", destination, error);
}

} // namespace atomic_file
