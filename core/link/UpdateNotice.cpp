#include "core/link/UpdateNotice.hpp"

#include "core/link/LinkFileIO.hpp"
#include "core/link/LinkFolder.hpp"

namespace FinalCutLink {

void setUpdateAvailable(const std::optional<std::string>& update)
{
    if (update)
        io::writeQuietly(updateAvailableURL(), *update);
    else
        io::removeQuietly(updateAvailableURL());
}

std::optional<std::string> updateAvailable() { return io::readFile(updateAvailableURL()); }

} // namespace FinalCutLink
