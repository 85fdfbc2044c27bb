/*
 * Stores the pending-update text in a single file whose presence is the signal: setting writes or
 * removes it, and reading it back needs no other state.
 */
#include "core/link/UpdateNotice.hpp"

#include "core/link/LinkFileIO.hpp"
#include "core/link/LinkFolder.hpp"
#include "platform/paths/Files.hpp"

namespace FinalCutLink {
namespace {

// A text naming the pending update.
constexpr size_t kMaxUpdateNoticeBytes = 64 * 1024;

} // namespace

void setUpdateAvailable(const std::optional<std::string>& update)
{
    if (update)
        io::writeQuietly(updateAvailableURL(), *update);
    else
        io::removeQuietly(updateAvailableURL());
}

std::optional<std::string> updateAvailable()
{
    std::string text;
    std::error_code ignored;
    // Missing, unreadable and oversized files get the same answer, so the error code is dropped.
    if (!platform::files::readWhole(updateAvailableURL(), text, ignored, kMaxUpdateNoticeBytes))
        return std::nullopt;
    return text;
}

} // namespace FinalCutLink
