/*
 * Reads, replaces, moves and identifies files through POSIX calls, reporting failures as error
 * codes taken from errno. writeAtomically fills a locked temporary file beside the destination and
 * renames it into place; removeStaleTemporaries recognises the same name pattern and uses the same
 * lock to tell abandoned files from those being written. Reading goes through openRegular and
 * kindError, so folders, FIFOs and devices are refused before a byte is read. The moves never
 * overwrite a taken name, which lets moveToFreeName try one name after another.
 */
#include "platform/paths/Files.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {
namespace {

// Call it directly after the failing call, before a close or unlink can overwrite errno.
std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// Closes a descriptor on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same number twice, and the second close could hit a file another
    // thread has opened since.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now and reports the close's own failure.
    bool close()
    {
        const int fd = m_fd;
        // Forgotten before closing, so the destructor does not close it again.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd = -1;
};

// The process's umask, read without setting it: setting it, even for a moment, would change the mode
// of files other threads create meanwhile.
mode_t currentUmask()
{
    const FileDescriptor fd(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    char buffer[4096];
    const ssize_t got = fd.get() < 0 ? -1 : ::read(fd.get(), buffer, sizeof buffer);
    if (got > 0) {
        const std::string_view status(buffer, size_t(got));
        constexpr std::string_view key = "Umask:";
        if (const size_t at = status.find(key); at != std::string_view::npos) {
            // The value is octal text: a line with 0022 is parsed in base 8 to 18, the mask 022,
            // and parsing stops at the line's end.
            const size_t digits = status.find_first_of("01234567", at + key.size());
            unsigned value = 0;
            if (digits != std::string_view::npos &&
                std::from_chars(status.data() + digits, status.data() + status.size(), value, 8).ec == std::errc())
                return mode_t(value);
        }
    }
    // Last resort when /proc gives no answer: umask can only be read by setting it, so it is put
    // back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Why an open file cannot be read whole: it is a folder or no regular file; nothing for a regular file.
std::error_code kindError(int fd, struct stat* statistics = nullptr)
{
    // Asks the open descriptor, not the path, so the answer holds for the very file that will be
    // read even if the path is replaced meanwhile.
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return lastError();
    if (statistics)
        *statistics = info;
    if (S_ISDIR(info.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    if (!S_ISREG(info.st_mode))
        return FileError::notRegularFile;
    return {};
}

// The random part mkstemp puts at the end of a temporary file's name.
constexpr size_t kTemporarySuffixLength = 6;

// Gives "/a/.name.XXXXXX" for "/a/name". Staying in the destination's folder keeps the later
// rename within one file system. The result is a string because mkstemp writes the chosen letters
// into it.
std::string temporaryPattern(const std::filesystem::path& destination)
{
    const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
    return (folder / ("." + destination.filename().string() + "." + std::string(kTemporarySuffixLength, 'X'))).string();
}

// The destination a temporary file of writeAtomically stands in for: "name" of ".name.Ab12Cd"; none
// for any other name.
std::optional<std::string_view> temporaryDestination(std::string_view file)
{
    // The shortest match has nine characters, as ".a.Ab12Cd": two dots, one letter of name and the
    // six random ones.
    if (file.size() < kTemporarySuffixLength + 3 || file.front() != '.' ||
        file[file.size() - kTemporarySuffixLength - 1] != '.')
        return std::nullopt;
    const std::string_view random = file.substr(file.size() - kTemporarySuffixLength);
    if (!std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    // For ".name.Ab12Cd", 12 characters long, this takes 12 - 6 - 2 = 4 characters from position
    // 1. The view points into the caller's string, which must outlive it.
    return file.substr(1, file.size() - kTemporarySuffixLength - 2);
}

} // namespace

// A single write may take only part of the bytes, so it goes on from where the last one stopped.
// An interrupted call is repeated; empty input succeeds without writing.
bool writeAll(int fd, std::string_view bytes)
{
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= size_t(written);
    }
    return true;
}

bool writeAtomically(const std::filesystem::path& destination, std::string_view bytes, std::error_code& error,
                     unsigned mode)
{
    error.clear();
    std::string pattern = temporaryPattern(destination);
    FileDescriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0) {
        error = lastError();
        return false;
    }
    // Tells the launch's clean-up that this file is not left over (see removeStaleTemporaries).
    ::flock(fd.get(), LOCK_EX | LOCK_NB);
    const mode_t mask = currentUmask();
    // mkstemp creates the file for its owner alone and fchmod ignores the umask, so the mask is
    // applied by hand: 0666 under 0022 becomes 0644. The chain stops at the first failure, leaving
    // errno to that step. The fsync comes before the rename so that the destination does not get a
    // file whose contents have not been flushed.
    bool ok = ::fchmod(fd.get(), mode_t(mode) & ~mask) == 0 && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    if (!ok)
        error = lastError();
    // The close runs in either case, but its error is kept only if no earlier step has failed.
    if (!fd.close() && ok) {
        ok = false;
        error = lastError();
    }
    // Replaces the destination in one step: whoever opens it finds the old contents or the new
    // ones, never a part.
    if (ok && ::rename(pattern.c_str(), destination.c_str()) != 0) {
        ok = false;
        error = lastError();
    }
    if (!ok)
        ::unlink(pattern.c_str());
    return ok;
}

const std::error_category& fileCategory()
{
    class Category : public std::error_category {
    public:
        const char* name() const noexcept override { return "platform.files"; }
        std::string message(int condition) const override
        {
            return FileError(condition) == FileError::notRegularFile ? "not a regular file" : "unknown file error";
        }
    };
    // One object for the process, because error codes compare their categories by address.
    static const Category category;
    return category;
}

std::error_code make_error_code(FileError error) { return {int(error), fileCategory()}; }

// On success the caller owns the descriptor and must close it.
int openRegular(const std::filesystem::path& file, std::error_code& error)
{
    error.clear();
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before its kind could be
    // checked. The flag is cleared again below once the file is known to be regular.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = lastError();
        return -1;
    }
    if (error = kindError(fd); !error) {
        if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            error = lastError();
    }
    if (error) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads from the descriptor's current position to the end. After a failure bytes is empty, not
// partly filled.
bool readWhole(int fd, std::string& bytes, std::error_code& error, size_t maxBytes)
{
    error.clear();
    bytes.clear();
    struct stat info { };
    if (error = kindError(fd, &info); !error && uintmax_t(info.st_size) > maxBytes)
        error = std::make_error_code(std::errc::file_too_large);
    if (error)
        return false;
    // The size is a hint (files in /proc say 0); the bound holds however much the file turns out to hold.
    bytes.reserve(size_t(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Checked before appending: with a bound of 100 and 60 bytes held, a further 50 fail,
        // while a further 40 just fit.
        if (got < 0 || bytes.size() + size_t(got) > maxBytes) {
            error = got < 0 ? lastError() : std::make_error_code(std::errc::file_too_large);
            bytes.clear();
            return false;
        }
        if (got == 0)
            return true;
        bytes.append(buffer, size_t(got));
    }
}

bool readWhole(const std::filesystem::path& file, std::string& bytes, std::error_code& error, size_t maxBytes)
{
    // Cleared here too, since a failed open returns before the other overload could do it.
    bytes.clear();
    const FileDescriptor fd(openRegular(file, error));
    if (fd.get() < 0)
        return false;
    return readWhole(fd.get(), bytes, error, maxBytes);
}

// An empty destination stands for temporaries of any file. A folder that cannot be read ends the
// loop, and the count so far is returned.
int removeStaleTemporaries(const std::filesystem::path& folder, std::string_view destination)
{
    int removed = 0;
    const std::time_t now = std::time(nullptr);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::optional<std::string_view> of = temporaryDestination(name);
        if (!of || (!destination.empty() && *of != destination))
            continue;
        // Not followed if it is a link, and not waited for if it is a FIFO.
        const FileDescriptor fd(::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat info { };
        // Only this user's own regular files of sufficient age qualify; a modification time in the
        // future gives a negative age and is kept.
        if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
            now - info.st_mtime < kStaleTemporarySeconds)
            continue;
        // writeAtomically holds this lock while it fills the file. When it is obtained here, it is
        // kept over the unlink and released as fd closes.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // a write is under way
        if (::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

// True for ".", ".." and "...", false for "" and ".a".
bool isOnlyDots(std::string_view name)
{
    return !name.empty() && name.find_first_not_of('.') == std::string_view::npos;
}

bool moveWithoutReplacing(const std::filesystem::path& source, const std::filesystem::path& destination,
                          std::error_code& error)
{
    error.clear();
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Any other error, a taken name included, is final; only these two lead to the fallback.
    if (errno != EINVAL && errno != ENOSYS) {
        error = lastError();
        return false;
    }
    // The file system cannot rename without replacing: a hard link fails on a taken name just the same.
    if (::link(source.c_str(), destination.c_str()) != 0) {
        error = lastError();
        return false;
    }
    // Both names now refer to the same file. If the old one cannot be removed, the new one is
    // taken away again, after the error has been saved, so that the source stays where it was.
    if (::unlink(source.c_str()) != 0) {
        error = lastError();
        ::unlink(destination.c_str());
        return false;
    }
    return true;
}

// Tries "clip", then "clip-2", "clip-3" and so on; maxNames counts the plain name too. The number
// follows the whole name, so "a.txt" becomes "a.txt-2".
std::optional<std::filesystem::path> moveToFreeName(const std::filesystem::path& source,
                                                    const std::filesystem::path& destination, std::error_code& error,
                                                    int maxNames)
{
    for (int counter = 1; counter <= maxNames; ++counter) {
        std::filesystem::path target = destination;
        if (counter > 1)
            target += "-" + std::to_string(counter);
        if (moveWithoutReplacing(source, target, error))
            return target;
        // Another name helps only against a taken one. When the names run out, error still says
        // file_exists.
        if (error != std::errc::file_exists)
            break;
    }
    return std::nullopt;
}

namespace {

FileStamp stampFrom(const struct stat& info)
{
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    return FileStamp{true, info.st_dev, info.st_ino, info.st_size,
                     std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

} // namespace

FileStamp stampOf(const std::filesystem::path& file)
{
    struct stat info { };
    // stat follows links, so a link gets the stamp of its target; a failure gives a default stamp.
    return ::stat(file.c_str(), &info) == 0 ? stampFrom(info) : FileStamp{};
}

// Describes the file that is open, even after its path has come to name another, as after
// writeAtomically's rename.
FileStamp stampOf(int fd)
{
    struct stat info { };
    return fd >= 0 && ::fstat(fd, &info) == 0 ? stampFrom(info) : FileStamp{};
}

} // namespace platform::files
