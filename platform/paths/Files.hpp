#pragma once
// Small file operations that several layers need: whole-file reads, atomic replacement and a move
// that never replaces what is already there.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include <sys/types.h>

namespace platform::files {

// Replaces the destination whole: the bytes go to a temporary file ".<name>.XXXXXX" in the same
// folder, are flushed to disk, and the temporary file is renamed over the destination, so a reader
// sees the old file or the new one, never a part. Returns false and sets error on failure; the
// destination is then unchanged and no temporary file is left behind. The new file has the given
// mode less the umask. The write holds an advisory lock on its temporary file.
bool writeAtomically(const std::filesystem::path& destination, std::string_view bytes, std::error_code& error,
                     unsigned mode = 0644);

// A temporary file untouched this long, whose lock no write holds, belongs to a write that was killed.
inline constexpr int kStaleTemporarySeconds = 60;
// Removes from folder what writes killed midway left: our own regular files named as
// writeAtomically names its temporary files, unchanged for kStaleTemporarySeconds and not locked
// by a write, of any destination or only of the file named `destination` when it is given. Returns
// how many were removed.
int removeStaleTemporaries(const std::filesystem::path& folder, std::string_view destination = {});

// Writes all the bytes to an open descriptor, going on after interruptions and short writes. Calls
// nothing but write(2), so a signal handler may use it. False when a write fails.
bool writeAll(int fd, std::string_view bytes);

// The error of a read refused because the file is no regular file (a FIFO, a device, a socket):
// such a file may block the reader or never end.
enum class FileError { notRegularFile = 1 };
const std::error_category& fileCategory();
std::error_code make_error_code(FileError error);

// Opens a file for reading without waiting on it (a FIFO would block the open) and accepts only a
// regular file, the end of any symbolic links. Returns the descriptor, which the caller closes, or -1
// with error set: errc::is_a_directory for a folder, FileError::notRegularFile for anything else.
int openRegular(const std::filesystem::path& file, std::error_code& error);

// The bound for a document with no smaller sensible size (projects, timelines, link files).
inline constexpr size_t kMaxDocumentBytes = size_t(1) << 30;

// Reads a whole regular file (opened as openRegular does) of at most maxBytes, a bound each caller
// chooses by what the file can sensibly hold. Returns false and sets error when it cannot be opened
// or read, is no regular file, or holds more than maxBytes (errc::file_too_large); bytes are then
// empty.
bool readWhole(const std::filesystem::path& file, std::string& bytes, std::error_code& error, size_t maxBytes);
// The same from an open descriptor, to its end.
bool readWhole(int fd, std::string& bytes, std::error_code& error, size_t maxBytes);

// Whether a name is nothing but dots: "." and ".." name folders, and with a suffix any of them gives
// a hidden file ("...json"), so documents named so need another file name.
bool isOnlyDots(std::string_view name);

// Renames source to destination only while nothing exists at destination (a taken name fails with
// errc::file_exists and changes nothing).
bool moveWithoutReplacing(const std::filesystem::path& source, const std::filesystem::path& destination,
                          std::error_code& error);

// Moves source to destination without replacing anything, or, while that name is taken, to it with
// "-2", "-3", ... appended, trying at most maxNames names. Returns the path it moved to; none when
// the move failed (error says why: errc::file_exists when every name was taken).
std::optional<std::filesystem::path> moveToFreeName(const std::filesystem::path& source,
                                                    const std::filesystem::path& destination, std::error_code& error,
                                                    int maxNames = 1000);

// What identifies one version of a file on disk: an atomic write makes a new inode, an edit in
// place a new time. A missing file has the default stamp.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    bool operator==(const FileStamp&) const = default;
};
FileStamp stampOf(const std::filesystem::path& file);
FileStamp stampOf(int fd);

} // namespace platform::files

template<> struct std::is_error_code_enum<platform::files::FileError> : std::true_type {
};
