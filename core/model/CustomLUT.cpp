#include "core/model/CustomLUT.hpp"

json::Value json::Coding<CustomLUT>::encode(const CustomLUT& lut)
{
    return ObjectWriter()
        .required("file", lut.file)
        .required("name", lut.name)
        .required("intensity", lut.intensity)
        .optional("tetrahedral", lut.tetrahedral)
        .take();
}

CustomLUT json::Coding<CustomLUT>::decode(const Value& value)
{
    const ObjectReader reader(value);
    CustomLUT lut;
    lut.file = reader.required<std::string>("file");
    lut.name = reader.required<std::string>("name");
    lut.intensity = reader.required<double>("intensity");
    lut.tetrahedral = reader.optional<bool>("tetrahedral");
    return lut;
}
