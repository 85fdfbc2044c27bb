#pragma once
// Whole-file atomic replacement: the bytes go to a temporary file in the destination's folder,
// are flushed to disk, and the temporary file is renamed over the destination. A reader sees the
// old file or the new one, never a part.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace atomic_file {

// Returns false and sets error on failure; the destination is then unchanged and no temporary
// file is left behind. The new file has mode 0644 less the umask, or the given mode.
bool write(const std::filesystem::path& destination, std::string_view bytes, std::error_code& error,
           unsigned mode = 0644);

// Throws std::filesystem::filesystem_error on failure.
void writeOrThrow(const std::filesystem::path& destination, std::string_view bytes, unsigned mode = 0644);

} // namespace atomic_file
