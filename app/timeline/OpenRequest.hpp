#pragma once
// What the application is asked to do when opened with URLs and files: the first of seven rules
// that applies.

#include <filesystem>
#include <string>
#include <vector>

namespace OpenRequest {

struct Action {
    enum class Kind {
        loadFile,     // an .fcpxml file or .fcpxmld bundle: load it, then front
        import,       // quorinpro://import: load incoming.fcpxml, then front
        linkTimeline, // quorinpro://timeline?instance=: link that timeline effect
        linkEditor,   // quorinpro://editor?instance=: link that per-clip effect, then front
        update,       // quorinpro://update: show the available update, then front
        front,        // any other URL of the scheme
        nothing,
    };
    Kind kind = Kind::nothing;
    std::filesystem::path file; // loadFile, import
    std::string instance;       // linkTimeline, linkEditor (unchecked: the linking checks it)

    bool operator==(const Action&) const = default;
};

// The URLs in the order they were handed over.
Action decide(const std::vector<std::string>& urls);

} // namespace OpenRequest
