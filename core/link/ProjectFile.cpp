/*
 * Saves a project as JSON and reads it back, handling the clip list in parts both ways. Writing
 * encodes blocks of clips concurrently and joins them with the remaining fields. Reading lets the
 * parser pass each clip to a sink, decodes the other fields, checks the structure and the grades,
 * and converts legacy transforms last. A failure at any step throws, so no caller receives a
 * partly read project.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/GradeCheck.hpp"
#include "core/link/Project.hpp"
#include "core/model/DomainError.hpp"
#include "core/model/JsonWriter.hpp"
#include "platform/paths/Files.hpp"
#include "platform/threads/ConcurrentPerform.hpp"

namespace {

// Clips encoded together on one thread: enough to outweigh handing them over.
constexpr size_t kClipsPerPiece = 64;

// A project needs version 1, at least one clip and distinct clip ids; insert reports a repeated id
// through its second member.
bool validStructure(const Project& project)
{
    if (project.version != 1 || project.clips.empty())
        return false;
    std::set<Uuid> ids;
    for (const ClipRecord& clip : project.clips)
        if (!ids.insert(clip.id).second)
            return false;
    return true;
}

std::optional<Transfer> legacyTransfer(std::int64_t code)
{
    switch (code) {
    case 20: return Transfer::linear;
    case 21: return Transfer::nlog;
    case 28: return Transfer::slog3;
    default: return std::nullopt;
    }
}

std::optional<Gamut> legacyGamut(std::int64_t code)
{
    switch (code) {
    case 22: return Gamut::rec709;
    case 23: return Gamut::rec2020;
    case 27: return Gamut::sgamut3cine;
    default: return std::nullopt;
    }
}

// Replaces legacy transforms by the grade's own settings, or throws when a code has no
// counterpart. The old records are reset afterwards, so a second call changes nothing.
void convertLegacy(Grade& grade)
{
    if (grade.kolorInput) {
        const CSTTransform& in = *grade.kolorInput;
        const auto transfer = legacyTransfer(in.inputTransfer);
        const auto gamut = legacyGamut(in.inputGamut);
        // Every code must be known before anything is assigned. Input transfer 28 with gamut 27,
        // and 99 for both outputs, becomes slog3 with sgamut3cine; input transfer 22 throws.
        if (!transfer || !gamut || (in.outputGamut != 99 && in.outputGamut != 16) ||
            (in.outputTransfer != 99 && in.outputTransfer != 10))
            throw DomainError(
                kProductErrorDomain, project_error::legacyInput,
                "This project uses a legacy camera transform. Open it in the previous editor to review its settings.");
        grade.transfer = *transfer;
        grade.gamut = *gamut;
        grade.workingSpace = WorkingSpace::davinci;
        grade.kolorInput.reset();
    }
    if (grade.kolorOutput) {
        const CSTTransform& out = *grade.kolorOutput;
        if ((out.inputGamut != 99 && out.inputGamut != 16) || (out.inputTransfer != 99 && out.inputTransfer != 10) ||
            out.outputGamut != 22 || out.outputTransfer != 1002)
            throw DomainError(kProductErrorDomain, project_error::legacyOutput,
                              "This project uses an unsupported legacy output transform.");
        grade.outputTransfer = Transfer::gamma24;
        grade.kolorOutput.reset();
    }
}

// Each clip is decoded as soon as the parser completes it, so the document is never held whole.
// The first failure waits for the moment the reader reaches "clips" in its own order of keys.
class ClipSink : public json::ElementSink {
public:
    void restart() override
    {
        // The failure is cleared with the clips, so an error from a discarded list cannot surface
        // for the new one.
        m_clips.clear();
        m_failure = nullptr;
    }

    void element(json::Value&& value) override
    {
        // Once a clip has failed the list can only end in that error, so later clips are not
        // decoded.
        if (m_failure)
            return;
        try {
            m_clips.push_back(json::decode<ClipRecord>(value));
        } catch (const json::DecodingError& error) {
            // The clip is decoded outside the document's reader, so the "clips" key is added to
            // the error here.
            m_failure = std::make_exception_ptr(json::inKey("clips", error));
        } catch (...) {
            m_failure = std::current_exception();
        }
    }

    std::vector<ClipRecord> take()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        // Moves the list out, so it can be taken once per document.
        return std::move(m_clips);
    }

private:
    std::vector<ClipRecord> m_clips;
    std::exception_ptr m_failure;
};

Project decodeProject(const json::Value& root, ClipSink& clips)
{
    const json::ObjectReader r(root);
    Project p;
    // The order of these reads decides which error is reported: with both a bad version and a bad
    // clip, the version's error comes first.
    p.version = r.required<int>("version");
    p.selected = r.optional<Uuid>("selected");
    // An array under "clips" was streamed into the sink; anything else fails as the reader says.
    p.clips =
        r.has("clips") && root.at("clips").is_array() ? clips.take() : r.required<std::vector<ClipRecord>>("clips");
    p.timelineName = r.optional<std::string>("timelineName");
    p.finalCutTimeline = r.optional<std::string>("finalCutTimeline");
    p.groups = r.optional<std::vector<ClipGroup>>("groups");
    return p;
}

// Every field of the document but the clips.
json::ObjectWriter fieldsBesideClips(const Project& p)
{
    // Both the tree and the text form take their fields from here, so a new field reaches both.
    // Its name must sort after "clips", because prettyText puts the clips first.
    json::ObjectWriter fields;
    fields.required("version", p.version)
        .optional("selected", p.selected)
        .optional("timelineName", p.timelineName)
        .optional("finalCutTimeline", p.finalCutTimeline)
        .optional("groups", p.groups);
    return fields;
}

// The clips [first, end) as they sit inside the document's "clips" array, each after ",\n    ".
std::string clipsText(const std::vector<ClipRecord>& clips, size_t first, size_t end)
{
    std::string out;
    for (size_t i = first; i < end; ++i) {
        out += ",\n    ";
        json::appendPretty(out, json::encode(clips[i]), 2);
        // The first clip serves as an estimate for the block: 1,000 bytes in a block of 64
        // reserves 65,000.
        if (i == first)
            out.reserve(out.size() * (end - first + 1));
    }
    return out;
}

// Exactly json::pretty(json::encode(project)), without the document tree: a large project's tree
// cost more to build and free than the text to write. Clips are encoded apart, so on several cores.
std::string prettyText(const Project& p)
{
    const std::string restText = json::pretty(fieldsBesideClips(p).take()); // "{\n  ...\n}"; "clips" sorts first
    // Rounds up, so 130 clips make 3 pieces, of 64, 64 and 2; no clips make none.
    const size_t pieceCount = (p.clips.size() + kClipsPerPiece - 1) / kClipsPerPiece;
    std::vector<std::string> pieces(pieceCount);
    // Each call fills only its own slot of a vector that is not resized, so no lock is needed, and
    // the clip order does not depend on which thread finishes first.
    platform::threads::concurrentPerform(pieceCount, [&](size_t piece) {
        const size_t first = piece * kClipsPerPiece;
        pieces[piece] = clipsText(p.clips, first, std::min(p.clips.size(), first + kClipsPerPiece));
    });
    size_t size = restText.size() + 32;
    for (const std::string& piece : pieces)
        size += piece.size();
    std::string out;
    out.reserve(size);
    out += "{\n  \"clips\": [";
    for (size_t i = 0; i < pieces.size(); ++i)
        out.append(pieces[i], i == 0 ? 1 : 0); // the first clip follows the bracket without a comma
    out += p.clips.empty() ? "]" : "\n  ]";
    out += ",\n";
    // Skips the "{\n" already written above. The version is a required field, so there is always
    // one to follow the comma.
    out.append(restText, 2, std::string::npos);
    return out;
}

} // namespace

void Project::write(const std::filesystem::path& file) const
{
    // The whole text exists before the file is touched, so an encoding error leaves the file as it
    // was.
    const std::string text = prettyText(*this);
    std::error_code error;
    if (!platform::files::writeAtomically(file, text, error))
        throw file_error::writing(file, error);
}

Project Project::read(const std::filesystem::path& file)
{
    std::error_code error;
    std::string text;
    if (!platform::files::readWhole(file, text, error, platform::files::kMaxDocumentBytes))
        throw file_error::reading(file, error);
    return decode(text, file);
}

Project Project::decode(std::string_view text, const std::filesystem::path& file)
{
    ClipSink clips;
    // Must run before decodeProject, since parsing is what fills the sink.
    const json::Value root = json::parseStreaming(text, "clips", clips);
    Project project = decodeProject(root, clips);
    // The checks see the grades as stored, with legacy transforms still in place. The structure is
    // tested first, as the cheaper check.
    if (!validStructure(project) ||
        !std::all_of(project.clips.begin(), project.clips.end(),
                     [](const ClipRecord& c) { return GradeCheck::accepts(c); }) ||
        (project.groups && !std::all_of(project.groups->begin(), project.groups->end(), [](const ClipGroup& g) {
             return GradeCheck::accepts(g);
         })))
        throw file_error::corrupt(file);
    // May throw partway through the clips; the project is still local then, so the half-converted
    // list is dropped.
    for (ClipRecord& clip : project.clips)
        convertLegacy(clip.grade);
    return project;
}

Project Project::demonstration()
{
    ClipRecord chart;
    chart.id = Uuid::random();
    chart.name = "01 \u2022 sRGB Chart";
    chart.demo = 0;

    ClipRecord slog3;
    slog3.id = Uuid::random();
    slog3.name = "02 \u2022 Sony S-Log3 Chart";
    slog3.demo = 1;
    slog3.grade.transfer = Transfer::slog3;
    slog3.grade.gamut = Gamut::sgamut3cine;

    Project project;
    // Copied before the next line moves the chart into the list.
    project.selected = chart.id;
    project.clips = {std::move(chart), std::move(slog3)};
    return project;
}

json::Value json::Coding<Project>::encode(const Project& p)
{
    // The clips are added last here, yet sorted keys put them first, which is the order prettyText
    // writes by hand.
    return fieldsBesideClips(p).required("clips", p.clips).take();
}
