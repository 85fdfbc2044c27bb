#include "link/UpdateNotice.hpp"

#include "link/LinkFileIO.hpp"
#include "link/LinkFolder.hpp"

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
