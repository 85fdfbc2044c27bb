#include "core/model/MidGraySettings.hpp"

json::Value json::Coding<MidGraySettings>::encode(const MidGraySettings& s)
{
    return ObjectWriter()
        .required("bar", s.bar)
        .required("ramp", s.ramp)
        .required("width", s.width)
        .required("height", s.height)
        .required("position", s.position)
        .required("blackBackground", s.blackBackground)
        .required("useCustom", s.useCustom)
        .required("customValue", s.customValue)
        .optional("transfer", s.transfer)
        .take();
}

MidGraySettings::Ramp json::Coding<MidGraySettings::Ramp>::decode(const Value& value)
{
    const int number = Coding<int>::decode(value);
    for (const MidGraySettings::Ramp ramp : MidGraySettings::allRamps())
        if (int(ramp) == number)
            return ramp;
    throw DecodingError::corrupted("unknown ramp " + std::to_string(number));
}

MidGraySettings json::Coding<MidGraySettings>::decode(const Value& value)
{
    const ObjectReader reader(value);
    MidGraySettings s;
    s.bar = reader.required<bool>("bar");
    s.ramp = reader.required<MidGraySettings::Ramp>("ramp");
    s.width = reader.required<double>("width");
    s.height = reader.required<double>("height");
    s.position = reader.required<double>("position");
    s.blackBackground = reader.required<bool>("blackBackground");
    s.useCustom = reader.required<bool>("useCustom");
    s.customValue = reader.required<double>("customValue");
    s.transfer = reader.optional<Transfer>("transfer");
    return s;
}
