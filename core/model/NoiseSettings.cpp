#include "core/model/NoiseSettings.hpp"

#include <cmath>

bool NoiseSettings::isNeutral() const { return blend == 0 || (luma == 0 && chroma == 0); }

bool NoiseSettings::valid() const { return std::isfinite(luma) && std::isfinite(chroma) && std::isfinite(blend); }

json::Value json::Coding<NoiseSettings>::encode(const NoiseSettings& s)
{
    return ObjectWriter()
        .required("radius", s.radius)
        .required("luma", s.luma)
        .required("chroma", s.chroma)
        .required("blend", s.blend)
        .take();
}

NoiseSettings json::Coding<NoiseSettings>::decode(const Value& value)
{
    const ObjectReader reader(value);
    NoiseSettings s;
    s.radius = reader.required<int>("radius");
    s.luma = reader.required<double>("luma");
    s.chroma = reader.required<double>("chroma");
    s.blend = reader.required<double>("blend");
    return s;
}
