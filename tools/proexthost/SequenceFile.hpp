#pragma once
// The sequence of an FCPXML document's first project, for the simulated timeline. A bundle folder
// (.fcpxmld) stands for the document inside it.

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "platform/proext/FCPXSequence.hpp"

namespace proexthost {

class SequenceFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first project's name, its sequence's start ("tcStart", else 0), length and frame duration
// (from the sequence's format; 1/25 s when the format gives none). Nothing when the document has
// no project with a sequence. Throws SequenceFileError for a file that cannot be read as XML.
std::optional<platform::proext::FCPXSequence> readSequence(const std::filesystem::path& file);

} // namespace proexthost
