// Prints the timelines the FCPXML reader makes of a document or bundle, as JSON.

#include <cstdio>
#include <exception>
#include <iostream>

#include "app/timeline/FinalCutTimeline.hpp"

namespace {

// The name and the length in seconds go through required(), everything else through optional().
json::Value clipJson(const ClipRecord& clip)
{
    json::ObjectWriter writer;
    writer.required("name", clip.name)
        .optional("path", clip.path)
        .required("seconds", clip.seconds)
        .optional("sourceIn", clip.sourceIn)
        .optional("sourceDuration", clip.sourceDuration)
        .optional("timelineStart", clip.timelineStart)
        .optional("lane", clip.lane)
        .optional("retime", clip.retime)
        .optional("volume", clip.volume)
        .optional("container", clip.container)
        .optional("cuts", clip.cuts);
    return writer.take();
}

json::Value timelineJson(const FinalCutTimeline::Timeline& timeline)
{
    // Starting from an explicit empty array gives a timeline without clips an empty list under
    // "clips".
    json::Value clips = json::Value::array();
    for (const ClipRecord& clip : timeline.clips)
        clips.push_back(clipJson(clip));
    json::Value result =
        json::ObjectWriter().required("name", timeline.name).required("skipped", timeline.skipped).take();
    // The array is attached after the writer has finished, since it is built clip by clip.
    result["clips"] = std::move(clips);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fcpxml-inspect FILE (.fcpxml document or .fcpxmld bundle)\n";
        return 2;
    }
    // Nothing is printed until every timeline has been read and converted, so a failure on the way
    // leaves standard output empty, puts its reason on standard error and exits with 1; a wrong
    // argument count exits with 2.
    try {
        json::Value timelines = json::Value::array();
        for (const auto& timeline : FinalCutTimeline::read(std::filesystem::path(argv[1])))
            timelines.push_back(timelineJson(timeline));
        std::cout << json::pretty(timelines) << '\n';
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
