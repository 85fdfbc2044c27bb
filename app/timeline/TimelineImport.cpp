/*
 * Refreshes the kept copy of a dropped document, then returns its timelines that hold clips. A
 * file drop is copied from its document file and read by path, while an XML drop is stored and
 * parsed from the string itself. Copying comes before parsing, so a document the reader rejects is
 * still kept.
 */
#include "app/timeline/TimelineImport.hpp"

#include "core/link/DroppedTimelineFiles.hpp"
#include "core/link/LinkFileIO.hpp"
#include "core/link/LinkFolder.hpp"
#include "platform/paths/Files.hpp"

namespace TimelineImport {
namespace {

// An error counts as different files, so a copy that does not exist yet never stops a new one from
// being made.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// The copy of a dropped file. The old copy goes even when the new one cannot be made, so that it
// never stands for a document it is not.
void keepCopy(const std::filesystem::path& document)
{
    const std::filesystem::path copy = FinalCutLink::lastDroppedTimelineURL();
    // When the document is the kept copy itself, going on could delete it: a failed read ends in
    // removeQuietly(copy).
    if (sameFile(document, copy))
        return;
    std::string bytes;
    std::error_code error;
    if (platform::files::readWhole(document, bytes, error, platform::files::kMaxDocumentBytes))
        FinalCutLink::keepLastDroppedTimeline(bytes);
    else
        FinalCutLink::io::removeQuietly(copy);
}

} // namespace

std::vector<FinalCutTimeline::Timeline> read(const FinalCutTimelineDrop& drop)
{
    std::error_code ignored;
    FinalCutLink::createBase(ignored);
    std::vector<FinalCutTimeline::Timeline> timelines;
    if (drop.kind == FinalCutTimelineDrop::Kind::file) {
        keepCopy(FinalCutTimeline::documentFile(drop.file));
        timelines = FinalCutTimeline::read(drop.file);
    } else {
        FinalCutLink::keepLastDroppedTimeline(drop.xml);
        timelines = FinalCutTimeline::read(drop.xml, std::nullopt);
    }
    std::vector<FinalCutTimeline::Timeline> kept;
    for (auto& timeline : timelines)
        if (!timeline.clips.empty())
            kept.push_back(std::move(timeline));
    if (kept.empty())
        throw FinalCutTimeline::ImportError(FinalCutTimeline::ImportError::Case::noVideo);
    return kept;
}

std::string chooserTitle(std::size_t number, const FinalCutTimeline::Timeline& timeline)
{
    return std::to_string(number) + ". " + timeline.name + " (" + std::to_string(timeline.clips.size()) + " clips)";
}

} // namespace TimelineImport
