#include "core/link/LinkFileIO.hpp"

#include "core/link/LinkFolder.hpp"
#include "core/model/AtomicFile.hpp"
#include "core/model/FileContents.hpp"

namespace FinalCutLink::io {

std::optional<std::string> readFile(const std::filesystem::path& path)
{
    std::error_code ignored;
    return file_contents::read(path, ignored);
}

void writeQuietly(const std::filesystem::path& path, std::string_view bytes)
{
    std::error_code ignored;
    createBase(ignored); // a failure shows in the write, which is ignored as well
    atomic_file::write(path, bytes, ignored);
}

void removeQuietly(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace FinalCutLink::io
