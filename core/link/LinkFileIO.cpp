#include "core/link/LinkFileIO.hpp"

#include "core/link/LinkFolder.hpp"
#include "platform/paths/Files.hpp"

namespace FinalCutLink::io {

void writeQuietly(const std::filesystem::path& path, std::string_view bytes)
{
    std::error_code ignored;
    createBase(ignored); // a failure shows in the write, which is ignored as well
    platform::files::writeAtomically(path, bytes, ignored);
}

void removeQuietly(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace FinalCutLink::io
