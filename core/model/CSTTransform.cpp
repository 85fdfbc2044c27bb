#include "core/model/CSTTransform.hpp"

json::Value json::Coding<CSTTransform>::encode(const CSTTransform& t)
{
    return ObjectWriter()
        .required("inputGamut", t.inputGamut)
        .required("inputTransfer", t.inputTransfer)
        .required("outputGamut", t.outputGamut)
        .required("outputTransfer", t.outputTransfer)
        .take();
}

CSTTransform json::Coding<CSTTransform>::decode(const Value& value)
{
    const ObjectReader reader(value);
    CSTTransform t;
    t.inputGamut = reader.required<std::int64_t>("inputGamut");
    t.inputTransfer = reader.required<std::int64_t>("inputTransfer");
    t.outputGamut = reader.required<std::int64_t>("outputGamut");
    t.outputTransfer = reader.required<std::int64_t>("outputTransfer");
    return t;
}
