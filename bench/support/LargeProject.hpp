#pragma once
// A project of many graded clips as a colourist's timeline leaves it: each clip linked to the
// timeline, with an input transform, a node of primaries and curves, and an output transform.

#include <optional>
#include <string>

#include "core/link/Project.hpp"

namespace bench {

// Every clip of `media` when it is given, else each of a file of its own on a card.
inline Project largeProject(int clips, const std::optional<std::string>& media = std::nullopt)
{
    Project project;
    project.timelineName = "Benchmark";
    for (int i = 0; i < clips; ++i) {
        ClipRecord clip;
        clip.id = Uuid::random();
        clip.name = "A" + std::to_string(i) + "_C001";
        clip.path = media ? *media : "/media/card/A" + std::to_string(i) + ".mov";
        clip.sourceIn = i * 1.5;
        clip.sourceDuration = 4.0;
        clip.timelineStart = i * 4.0;
        clip.grade.transfer = Transfer::slog3;
        clip.grade.gamut = Gamut::sgamut3cine;
        clip.grade.workingSpace = WorkingSpace::davinci;

        Flow input;
        input.name = "Input";
        input.tools = {Flow::input};
        input.settings.cst = ColorSpaceTransform{};
        Flow primaries;
        primaries.name = "Primaries";
        primaries.tools = {"Exposição", "Log Wheels", "Curvas"};
        primaries.settings.exposure = 0.25;
        primaries.settings.primaries = ResolvePrimaries{};
        primaries.settings.curves = std::map<CurveChannel, ToneCurve>{{CurveChannel::master, ToneCurve{}}};
        primaries.history = std::vector<std::string>{"Exposição 0.25"};
        Flow output;
        output.name = "Output";
        output.tools = {Flow::output};
        output.settings.cst = ColorSpaceTransform{};
        clip.grade.flows = std::vector<Flow>{input, primaries, output};
        project.clips.push_back(std::move(clip));
    }
    project.selected = project.clips.empty() ? std::nullopt : std::optional(project.clips.front().id);
    return project;
}

} // namespace bench
