#include "core/model/SharpenSettings.hpp"

#include <cmath>

bool SharpenSettings::isNeutral() const
{
    return amount == 0 || blend == 0 || (fine == 0 && medium == 0 && large == 0);
}

bool SharpenSettings::valid() const
{
    for (const double v : {amount, size, fine, medium, large, chroma, coringLevel, coringSoftness, blend})
        if (!std::isfinite(v))
            return false;
    return true;
}

json::Value json::Coding<SharpenSettings>::encode(const SharpenSettings& s)
{
    return ObjectWriter()
        .required("amount", s.amount)
        .required("size", s.size)
        .required("fine", s.fine)
        .required("medium", s.medium)
        .required("large", s.large)
        .required("chroma", s.chroma)
        .required("coringLevel", s.coringLevel)
        .required("coringSoftness", s.coringSoftness)
        .required("blend", s.blend)
        .take();
}

SharpenSettings json::Coding<SharpenSettings>::decode(const Value& value)
{
    const ObjectReader reader(value);
    SharpenSettings s;
    s.amount = reader.required<double>("amount");
    s.size = reader.required<double>("size");
    s.fine = reader.required<double>("fine");
    s.medium = reader.required<double>("medium");
    s.large = reader.required<double>("large");
    s.chroma = reader.required<double>("chroma");
    s.coringLevel = reader.required<double>("coringLevel");
    s.coringSoftness = reader.required<double>("coringSoftness");
    s.blend = reader.required<double>("blend");
    return s;
}
