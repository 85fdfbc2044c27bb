#include "core/link/DroppedTimelineFiles.hpp"

#include "core/link/LinkFileIO.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/model/DomainError.hpp"
#include "platform/paths/Files.hpp"

namespace FinalCutLink {
namespace {

std::optional<std::string> readTimelineDocument(const std::filesystem::path& file)
{
    std::string text;
    std::error_code ignored;
    if (!platform::files::readWhole(file, text, ignored, platform::files::kMaxDocumentBytes))
        return std::nullopt;
    return text;
}

} // namespace

void writeIncomingTimeline(std::string_view xml)
{
    std::error_code ignored;
    createBase(ignored); // a failure shows in the write
    const std::filesystem::path file = incomingTimelineURL();
    std::error_code error;
    if (!platform::files::writeAtomically(file, xml, error))
        throw file_error::writing(file, error);
}

std::optional<std::string> readIncomingTimeline() { return readTimelineDocument(incomingTimelineURL()); }

void keepLastDroppedTimeline(std::string_view xml) { io::writeQuietly(lastDroppedTimelineURL(), xml); }

std::optional<std::string> readLastDroppedTimeline() { return readTimelineDocument(lastDroppedTimelineURL()); }

} // namespace FinalCutLink
