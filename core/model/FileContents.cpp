#include "model/FileContents.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_contents {

std::optional<std::string> read(const std::filesystem::path& file, std::error_code& error, size_t maxBytes)
{
    error.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        error = std::make_error_code(std::errc::is_a_directory);
        return std::nullopt;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = std::error_code(errno, std::generic_category());
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        if (bytes.size() + size_t(got) > maxBytes) {
            error = std::error_code(EFBIG, std::generic_category());
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(buffer, size_t(got));
    }
    ::close(fd);
    return bytes;
}

} // namespace file_contents
