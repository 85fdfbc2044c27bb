#include "core/link/DroppedTimelineFiles.hpp"

#include "core/link/LinkFileIO.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/model/AtomicFile.hpp"
#include "core/model/DomainError.hpp"

namespace FinalCutLink {

void writeIncomingTimeline(std::string_view xml)
{
    std::error_code ignored;
    createBase(ignored); // a failure shows in the write
    const std::filesystem::path file = incomingTimelineURL();
    std::error_code error;
    if (!atomic_file::write(file, xml, error))
        throw file_error::writing(file, error);
}

std::optional<std::string> readIncomingTimeline() { return io::readFile(incomingTimelineURL()); }

void keepLastDroppedTimeline(std::string_view xml) { io::writeQuietly(lastDroppedTimelineURL(), xml); }

std::optional<std::string> readLastDroppedTimeline() { return io::readFile(lastDroppedTimelineURL()); }

} // namespace FinalCutLink
