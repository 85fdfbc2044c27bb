#include <algorithm>
#include <cmath>
#include <set>

#include "core/link/GradeCheck.hpp"
#include "core/link/Project.hpp"
#include "core/model/DomainError.hpp"
#include "platform/paths/Files.hpp"

namespace {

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

void convertLegacy(Grade& grade)
{
    if (grade.kolorInput) {
        const CSTTransform& in = *grade.kolorInput;
        const auto transfer = legacyTransfer(in.inputTransfer);
        const auto gamut = legacyGamut(in.inputGamut);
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

} // namespace

void Project::write(const std::filesystem::path& file) const
{
    const std::string text = json::pretty(json::encode(*this));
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
    Project project = json::decode<Project>(json::parse(text));
    if (!validStructure(project) ||
        !std::all_of(project.clips.begin(), project.clips.end(),
                     [](const ClipRecord& c) { return GradeCheck::accepts(c); }) ||
        (project.groups && !std::all_of(project.groups->begin(), project.groups->end(), [](const ClipGroup& g) {
             return GradeCheck::accepts(g);
         })))
        throw file_error::corrupt(file);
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
    project.selected = chart.id;
    project.clips = {std::move(chart), std::move(slog3)};
    return project;
}

json::Value json::Coding<Project>::encode(const Project& p)
{
    return ObjectWriter()
        .required("version", p.version)
        .optional("selected", p.selected)
        .required("clips", p.clips)
        .optional("timelineName", p.timelineName)
        .optional("finalCutTimeline", p.finalCutTimeline)
        .optional("groups", p.groups)
        .take();
}

Project json::Coding<Project>::decode(const Value& value)
{
    const ObjectReader r(value);
    Project p;
    p.version = r.required<int>("version");
    p.selected = r.optional<Uuid>("selected");
    p.clips = r.required<std::vector<ClipRecord>>("clips");
    p.timelineName = r.optional<std::string>("timelineName");
    p.finalCutTimeline = r.optional<std::string>("finalCutTimeline");
    p.groups = r.optional<std::vector<ClipGroup>>("groups");
    return p;
}
