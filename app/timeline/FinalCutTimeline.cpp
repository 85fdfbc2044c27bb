/*
 * Reads FCPXML from a file, a bundle or memory and returns a timeline for each project that has a
 * spine. The file form of read finds the XML file, loads it up to a size limit and passes the
 * bytes on with the path as base. The other form parses them, checks for a single root and for
 * depth, reads the shared resources and hands each project to walkProject. The order matters: the
 * depth check comes before the steps that go down the tree. Failures leave as exceptions, so no
 * partial result is returned.
 */
#include "app/timeline/FinalCutTimeline.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "app/timeline/FcpxmlResources.hpp"
#include "app/timeline/FcpxmlUrl.hpp"
#include "app/timeline/FcpxmlValues.hpp"
#include "app/timeline/FinalCutTimelineWalk.hpp"
#include "core/model/DomainError.hpp"
#include "platform/paths/Files.hpp"

namespace FinalCutTimeline {

namespace {

std::string lowerExtension(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    // tolower is undefined for negative values, so the characters are taken as unsigned char;
    // bytes above 127 in a name would be negative where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Line and column (from 1) of a byte offset; CR, LF and CRLF each end a line.
std::pair<long, long> lineAndColumn(std::string_view data, ptrdiff_t offset)
{
    long line = 1;
    long column = 1;
    // The clamp keeps the loop inside the data whatever offset the parser gives.
    const auto end = static_cast<size_t>(std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(data.size())));
    for (size_t i = 0; i < end; ++i) {
        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n'))) {
            ++line;
            column = 1;
        } else if (data[i] != '\r') {
            ++column;
        }
    }
    return {line, column};
}

[[noreturn]] void throwParseError(std::string_view data, const pugi::xml_parse_result& result)
{
    const auto [line, column] = lineAndColumn(data, result.offset);
    throw DocumentError("The FCPXML is not well-formed: " + std::string(result.description()) + " (line " +
                        std::to_string(line) + ", column " + std::to_string(column) + ").");
}

// Walks the tree without recursion: the walk that follows recurses per level.
void checkDepth(const pugi::xml_node& root)
{
    // The root is level 1, so an element on level 65 is the first to be refused.
    int depth = 1;
    pugi::xml_node node = root;
    while (node) {
        if (node.type() == pugi::node_element && depth > kMaxDocumentDepth)
            throw DocumentError("The FCPXML is nested deeper than " + std::to_string(kMaxDocumentDepth) + " levels.");
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            ++depth;
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling, lowering depth with each step.
        // Stopping at the root keeps the walk from going on to the root's own siblings.
        while (node && node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (!node || node == root)
            break;
        node = node.next_sibling();
    }
}

// Projects at the root, in an event, or in an event of a library, in document order.
std::vector<pugi::xml_node> projects(const pugi::xml_node& root)
{
    std::vector<pugi::xml_node> found;
    const auto eventProjects = [&found](const pugi::xml_node& event) {
        for (const pugi::xml_node project : event.children())
            if (isElement(project, "project"))
                found.push_back(project);
    };
    for (const pugi::xml_node child : root.children()) {
        if (isElement(child, "project"))
            found.push_back(child);
        else if (isElement(child, "event"))
            eventProjects(child);
        else if (isElement(child, "library"))
            for (const pugi::xml_node event : child.children())
                if (isElement(event, "event"))
                    eventProjects(event);
    }
    return found;
}

} // namespace

ImportError::ImportError(Case c) : std::runtime_error(errorDescription(c)), m_case(c) { }

const char* ImportError::errorDescription(Case c)
{
    switch (c) {
    case Case::noProject: return "The FCPXML contains no project with a timeline.";
    case Case::noVideo: return "The project contains no supported video clips with local media.";
    }
    return "";
}

bool accepts(std::string_view url)
{
    // Without a base only absolute file URLs give a path.
    const auto path = filePath(url, std::nullopt);
    if (!path)
        return false;
    // A bundle folder's URL may end with "/".
    std::filesystem::path file(*path);
    // A path ending in "/" has an empty file name; its parent path is the same folder without the
    // slash, so "/a/b.fcpxmld/" is judged by ".fcpxmld".
    if (!file.has_filename())
        file = file.parent_path();
    const std::string extension = lowerExtension(file);
    return extension == ".fcpxml" || extension == ".fcpxmld";
}

std::filesystem::path documentFile(const std::filesystem::path& file)
{
    // Decided by the name alone, without looking at the disk.
    if (lowerExtension(file.has_filename() ? file : file.parent_path()) == ".fcpxmld")
        return file / "Info.fcpxml";
    return file;
}

std::vector<Timeline> read(const std::filesystem::path& file)
{
    const std::filesystem::path document = documentFile(file);
    std::error_code error;
    std::string data;
    if (!platform::files::readWhole(document, data, error, platform::files::kMaxDocumentBytes))
        throw file_error::reading(document, error);
    // The base is the XML file inside the bundle, not the bundle folder, so relative media paths
    // resolve from there.
    return read(data, document);
}

std::vector<Timeline> read(std::string_view data, const std::optional<std::filesystem::path>& base)
{
    // The nodes used below are handles into this document, so it has to outlive the resources and
    // the walk.
    pugi::xml_document document;
    // The default flags keep DOCTYPE declarations out and expand no declared entity.
    const pugi::xml_parse_result result =
        document.load_buffer(data.data(), data.size(), pugi::parse_default, pugi::encoding_auto);
    // Tested before the general failure, because this status is a failure too: a document without
    // elements is reported as having no project, not as badly formed.
    if (result.status == pugi::status_no_document_element)
        throw ImportError(ImportError::Case::noProject);
    if (!result)
        throwParseError(data, result);

    pugi::xml_node root;
    // pugixml accepts several top-level elements, so the single root that XML demands is checked
    // here; comments and declarations beside it are passed over.
    for (const pugi::xml_node child : document.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (root)
            throw DocumentError("The FCPXML is not well-formed: more than one root element.");
        root = child;
    }
    checkDepth(root);
    if (std::strcmp(root.name(), "fcpxml") != 0)
        throw ImportError(ImportError::Case::noProject);

    const Resources resources = readResources(root, base);
    const std::vector<pugi::xml_node> found = projects(root);
    if (found.empty())
        throw ImportError(ImportError::Case::noProject);
    std::vector<Timeline> timelines;
    // One budget for all projects, so a document cannot multiply the limits by holding many of
    // them.
    WalkBudget budget;
    // A project without a spine is left out, so the result can be empty although projects were
    // found.
    for (const pugi::xml_node& project : found)
        if (auto timeline = walkProject(project, resources, budget))
            timelines.push_back(std::move(*timeline));
    return timelines;
}

} // namespace FinalCutTimeline
