#pragma once
// One table of fields per record, read by both its encoder and its decoder so the two cannot
// drift. A field is its key and its member, required or optional (a std::optional member, written
// only when it holds a value), following the rules of JsonCoding.hpp:
//
//     constexpr auto kFields = std::tuple(json::required("amount", &SharpenSettings::amount),
//                                         json::optional("transfer", &MidGraySettings::transfer));
//     ... encode: return json::encodeFields(s, kFields);
//     ... decode: return json::decodeFields<SharpenSettings>(value, kFields);

#include <optional>
#include <tuple>

#include "core/model/JsonCoding.hpp"

namespace json {

template<class Record, class Member> struct RequiredField {
    const char* key;
    Member Record::*member;

    void write(ObjectWriter& writer, const Record& record) const { writer.required(key, record.*member); }
    void read(const ObjectReader& reader, Record& record) const { record.*member = reader.required<Member>(key); }
};

template<class Record, class Member> struct OptionalField {
    const char* key;
    std::optional<Member> Record::*member;

    void write(ObjectWriter& writer, const Record& record) const { writer.optional(key, record.*member); }
    void read(const ObjectReader& reader, Record& record) const { record.*member = reader.optional<Member>(key); }
};

template<class Record, class Member>
constexpr RequiredField<Record, Member> required(const char* key, Member Record::*member)
{
    return {key, member};
}

template<class Record, class Member>
constexpr OptionalField<Record, Member> optional(const char* key, std::optional<Member> Record::*member)
{
    return {key, member};
}

template<class Record, class... Fields> Value encodeFields(const Record& record, const std::tuple<Fields...>& fields)
{
    ObjectWriter writer;
    std::apply([&](const auto&... field) { (field.write(writer, record), ...); }, fields);
    return writer.take();
}

// Fields missing from the table keep the record's default values.
template<class Record, class... Fields> Record decodeFields(const Value& value, const std::tuple<Fields...>& fields)
{
    const ObjectReader reader(value);
    Record record;
    std::apply([&](const auto&... field) { (field.read(reader, record), ...); }, fields);
    return record;
}

} // namespace json
