#pragma once
// Media references of FCPXML documents: URL text, absolute or relative to the document, turned into
// file-system paths.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace FinalCutTimeline {

// The file-system path a URL reference names, made absolute against base (the document file) when
// it is relative, with percent escapes decoded. Nothing when the text is not a URL, names no file
// (another scheme, or relative without a base) or decodes to a path no file can have.
std::optional<std::string> filePath(std::string_view reference, const std::optional<std::filesystem::path>& base);

} // namespace FinalCutTimeline
