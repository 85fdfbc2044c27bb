#pragma once
// Reading Final Cut Pro XML interchange documents (.fcpxml files, .fcpxmld bundles, dragged XML data)
// into one timeline of clips per project.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/ClipRecord.hpp"

namespace FinalCutTimeline {

// One project of a document.
struct Timeline {
    std::string name;
    std::vector<ClipRecord> clips; // in timeline order
    int skipped = 0;               // timeline items that were not imported
};

// A document that holds nothing to import.
class ImportError : public std::runtime_error {
public:
    enum class Case { noProject, noVideo };

    explicit ImportError(Case c);
    Case kind() const { return m_case; }

    static const char* errorDescription(Case c);

private:
    Case m_case;
};

// A document that cannot be read as XML: not well-formed, or nested deeper than the reader goes.
class DocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Elements nested deeper than this refuse the whole document.
inline constexpr int kMaxDocumentDepth = 64;
// Compound, synchronised and multicam clips met at this depth or deeper are not entered.
inline constexpr int kMaxContainerDepth = 8;
// Element visits per document, all its projects together, before it is refused as too complex:
// compound clips that use each other many times multiply the work and the clips made (a
// 10,000-clip timeline takes about 25,000 visits).
inline constexpr long kMaxVisits = 1'000'000;
// Clips and multicam cuts one document may make before it is refused as too complex; far above
// real timelines, and each costs memory, so a few kilobytes of nested uses cannot ask for millions.
inline constexpr long kMaxClips = 100'000;

// Whether the URL text is a file URL naming an .fcpxml file or an .fcpxmld bundle (any letter case).
bool accepts(std::string_view url);

// The XML file of a document: the file itself, or the "Info.fcpxml" of an .fcpxmld bundle.
std::filesystem::path documentFile(const std::filesystem::path& file);

// Reads a document file, or the "Info.fcpxml" of a bundle folder. File errors are thrown as
// DomainError of the file domain; see read(data, base) for the rest.
std::vector<Timeline> read(const std::filesystem::path& file);

// Reads document bytes. Relative media references resolve against base, the document file's path;
// without a base they name no media. Throws DocumentError or ImportError.
std::vector<Timeline> read(std::string_view data, const std::optional<std::filesystem::path>& base);

} // namespace FinalCutTimeline
