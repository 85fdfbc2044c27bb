/*
 * Reads an FCPXML document with pugixml and reduces it to the few values the timeline needs.
 * readSequence finds the first project, takes its sequence child and looks up the frame duration
 * through the format the sequence names. Unreadable XML throws, while missing or malformed times
 * fall back to defaults.
 */
#include "tools/proexthost/SequenceFile.hpp"

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <pugixml.hpp>

#include "tools/proexthost/FcpxmlTime.hpp"

namespace proexthost {
namespace {

using platform::proext::MediaTime;

constexpr int kMaxDepth = 64;
constexpr MediaTime kDefaultFrameDuration{1, 25};

// The type test keeps out other nodes that carry a name, such as processing instructions.
bool isElement(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// The first "project" element in document order, looked for no deeper than kMaxDepth.
pugi::xml_node firstProject(const pugi::xml_node& root)
{
    // A stack of its own instead of recursion, so nesting in the file cannot use up the call
    // stack. A project at depth 64 is still found; its level's children are not searched.
    std::vector<std::pair<pugi::xml_node, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (isElement(node, "project"))
            return node;
        if (depth >= kMaxDepth)
            continue;
        // Pushed in reverse so that the first child is popped first, which keeps document order.
        std::vector<pugi::xml_node> children(node.begin(), node.end());
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, depth + 1);
    }
    return {};
}

// A missing attribute and one that does not parse both give nothing.
std::optional<MediaTime> timeAttribute(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? fcpxmlTime(attribute.value()) : std::nullopt;
}

// Matches the sequence's format against the ids in resources. A zero or negative duration is
// passed over, since a step of that length would not move forward.
MediaTime frameDuration(const pugi::xml_document& document, const pugi::xml_node& sequence)
{
    const std::string format = sequence.attribute("format").value();
    for (const pugi::xml_node resources : document.document_element().children("resources"))
        for (const pugi::xml_node entry : resources.children("format"))
            if (entry.attribute("id").value() == format)
                if (const auto duration = timeAttribute(entry, "frameDuration"); duration && duration->value > 0)
                    return *duration;
    return kDefaultFrameDuration;
}

} // namespace

std::optional<platform::proext::FCPXSequence> readSequence(const std::filesystem::path& file)
{
    // With the error code, a path that does not exist raises no exception here; load_file then
    // fails and the error names the file.
    std::error_code error;
    // A bundle keeps its document inside.
    const std::filesystem::path documentFile = std::filesystem::is_directory(file, error) ? file / "Info.fcpxml" : file;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(documentFile.c_str(), pugi::parse_default);
    if (!parsed)
        throw SequenceFileError(documentFile.string() + ": " + parsed.description() + " at byte " +
                                std::to_string(parsed.offset));
    const pugi::xml_node project = firstProject(document);
    // pugixml lets a null node be asked for children, so having no project ends in the same test
    // as a project without a sequence.
    const pugi::xml_node sequence = project.child("sequence");
    if (!sequence)
        return std::nullopt;
    platform::proext::FCPXSequence result;
    result.name = project.attribute("name").value();
    result.startTime = timeAttribute(sequence, "tcStart").value_or(MediaTime{0, 1});
    // Without a length the sequence is a single point in time, and the playhead cannot leave its
    // start.
    result.duration = timeAttribute(sequence, "duration").value_or(MediaTime{0, 1});
    result.frameDuration = frameDuration(document, sequence);
    return result;
}

} // namespace proexthost
