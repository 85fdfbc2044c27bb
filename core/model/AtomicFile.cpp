/*
 * Passes whole-file replacement on to the platform layer, reporting failure either through an
 * error code or as an exception that carries the destination and that code.
 */
#include "core/model/AtomicFile.hpp"

#include "platform/paths/Files.hpp"

namespace atomic_file {

bool write(const std::filesystem::path& destination, std::string_view bytes, std::error_code& error, unsigned mode)
{
    return platform::files::writeAtomically(destination, bytes, error, mode);
}

void writeOrThrow(const std::filesystem::path& destination, std::string_view bytes, unsigned mode)
{
    std::error_code error;
    if (!write(destination, bytes, error, mode))
        throw std::filesystem::filesystem_error("could not write file", destination, error);
}

} // namespace atomic_file
