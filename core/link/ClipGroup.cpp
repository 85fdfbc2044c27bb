#include "core/link/ClipGroup.hpp"

#include <algorithm>

const std::array<ClipGroup::PaletteEntry, 8>& ClipGroup::colors()
{
    static const std::array<PaletteEntry, 8> palette{{
        {"Green", {0.2, 0.9, 0.25}},
        {"Magenta", {0.95, 0.2, 0.85}},
        {"Blue", {0.2, 0.35, 1.0}},
        {"Orange", {1.0, 0.55, 0.1}},
        {"Yellow", {0.95, 0.85, 0.1}},
        {"Cyan", {0.1, 0.85, 0.95}},
        {"Red", {0.95, 0.2, 0.2}},
        {"Purple", {0.6, 0.3, 0.95}},
    }};
    return palette;
}

Vec3 ClipGroup::rgb() const { return colors()[size_t(std::clamp(color, 0, 7))].rgb; }

std::vector<Flow> ClipGroup::arranged(const std::vector<Flow>& flows)
{
    std::vector<Flow> result;
    result.reserve(flows.size());
    for (const std::optional<GroupPart> part :
         {std::optional(GroupPart::pre), std::optional<GroupPart>(), std::optional(GroupPart::post)})
        for (const Flow& flow : flows)
            if (flow.group == part)
                result.push_back(flow);
    return result;
}

json::Value json::Coding<ClipGroup>::encode(const ClipGroup& g)
{
    return ObjectWriter()
        .required("id", g.id)
        .required("name", g.name)
        .required("color", g.color)
        .required("pre", g.pre)
        .required("post", g.post)
        .optional("source", g.source)
        .optional("template", g.templateFlows)
        .take();
}

ClipGroup json::Coding<ClipGroup>::decode(const Value& value)
{
    const ObjectReader r(value);
    ClipGroup g;
    g.id = r.required<Uuid>("id");
    g.name = r.required<std::string>("name");
    g.color = r.required<int>("color");
    g.pre = r.required<std::vector<Flow>>("pre");
    g.post = r.required<std::vector<Flow>>("post");
    g.source = r.optional<Uuid>("source");
    g.templateFlows = r.optional<std::vector<Flow>>("template");
    return g;
}
