/*
 * Coding is driven by one field table here: a constexpr tuple ties each key to a member pointer
 * and marks it required or optional, and both encodeFields and decodeFields take it. The tests
 * write and read a small struct through the table, then feed it faulty texts and compare the error
 * kind.
 */
#include <optional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "core/model/JsonFields.hpp"

namespace {

struct Lamp {
    double power = 60;
    std::string name = "desk";
    std::optional<int> hours{};
    bool operator==(const Lamp&) const = default;
};

constexpr auto kLampFields = std::tuple{
    json::required("power", &Lamp::power),
    json::required("name", &Lamp::name),
    json::optional("hours", &Lamp::hours),
};

Lamp read(std::string_view text) { return json::decodeFields<Lamp>(json::parse(text), kLampFields); }

TEST(JsonFields, OneTableWritesAndReadsEveryField)
{
    EXPECT_EQ(json::compact(json::encodeFields(Lamp{}, kLampFields)), R"({"name":"desk","power":60.0})");
    const Lamp lit{40.0, "hall", 1200};
    EXPECT_EQ(json::compact(json::encodeFields(lit, kLampFields)), R"({"hours":1200,"name":"hall","power":40.0})");
    EXPECT_EQ(read(json::compact(json::encodeFields(lit, kLampFields))), lit);
    // For an optional field null reads as nullopt, and a key outside the table is ignored.
    EXPECT_EQ(read(R"({"power":40,"name":"hall","hours":null,"other":1})"), (Lamp{40.0, "hall", std::nullopt}));
}

TEST(JsonFields, ARequiredFieldMustBeThereAndEveryFieldOfItsType)
{
    struct Case {
        const char* text;
        json::DecodingError::Kind kind;
    };
    // Null in a required field counts as a missing key, not as a wrong type. A root that is not an
    // object is a type mismatch.
    const Case cases[] = {
        {R"({"name":"hall"})", json::DecodingError::Kind::keyNotFound},
        {R"({"power":null,"name":"hall"})", json::DecodingError::Kind::keyNotFound},
        {R"({"power":"40","name":"hall"})", json::DecodingError::Kind::typeMismatch},
        {R"({"power":40,"name":"hall","hours":2.5})", json::DecodingError::Kind::typeMismatch},
        {R"([40])", json::DecodingError::Kind::typeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            read(c.text);
            // ADD_FAILURE does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
    }
}

} // namespace
