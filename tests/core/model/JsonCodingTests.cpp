/*
 * Typed values travel to JSON and back here. A test enum and a test struct specialize the
 * library's name table and coder, and the tests send text through parse and decode, or values
 * through encode and compact, then compare text, values or error kinds. The specializations stand
 * outside the unnamed namespace and before read(), because they belong to json's templates and
 * read() instantiates them. The closing part checks Uuid as plain text and through the same
 * decoder.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/model/JsonCoding.hpp"
#include "tests/support/TempDir.hpp"

namespace {

enum class Fruit { apple, pear };

} // namespace

// These names are the stored form and are matched exactly, case included. One of them is not
// ASCII, so multi-byte UTF-8 text passes through coding as well.
template<> struct json::EnumNames<Fruit> {
    static constexpr std::array<std::pair<Fruit, const char*>, 2> table{
        {{Fruit::apple, "Maçã"}, {Fruit::pear, "Pear"}}};
};

namespace {

// An absent field and a present but empty container are different values: a Basket with an empty
// fruit vector is not equal to one without fruit, and the round trip must keep that difference.
struct Basket {
    double weight = 0;
    std::optional<std::vector<Fruit>> fruit{};
    std::optional<std::map<Fruit, double>> prices{};
    std::optional<std::set<Fruit>> favourites{};
    bool operator==(const Basket&) const = default;
};

} // namespace

template<> struct json::Coding<Basket> {
    static Value encode(const Basket& b)
    {
        return ObjectWriter()
            .required("weight", b.weight)
            .optional("fruit", b.fruit)
            .optional("prices", b.prices)
            .optional("favourites", b.favourites)
            .take();
    }
    static Basket decode(const Value& v)
    {
        ObjectReader r(v);
        // Aggregate initialization assigns by position, so this order has to follow Basket's
        // declaration. Braces evaluate from left to right, so a missing weight is reported before
        // a fault in a later field.
        return {r.required<double>("weight"), r.optional<std::vector<Fruit>>("fruit"),
                r.optional<std::map<Fruit, double>>("prices"), r.optional<std::set<Fruit>>("favourites")};
    }
};

namespace {

Basket read(std::string_view text) { return json::decode<Basket>(json::parse(text)); }

TEST(JsonCoding, OptionalFieldsAreWrittenOnlyWhenPresentAndNullReadsAsAbsent)
{
    EXPECT_EQ(json::compact(json::encode(Basket{})), R"({"weight":0.0})");
    // An explicit null gives the same result as a missing key, and a key the coder does not ask
    // for is skipped.
    EXPECT_EQ(read(R"({"weight":1,"fruit":null,"other":"ignored"})"), Basket{1.0});
    Basket empty{2.0, std::vector<Fruit>{}};
    EXPECT_NE(empty, Basket{2.0});
    // The object sorts its keys, so fruit comes before weight although the coder adds weight
    // first.
    EXPECT_EQ(json::compact(json::encode(empty)), R"({"fruit":[],"weight":2.0})");
    EXPECT_EQ(read(json::compact(json::encode(empty))), empty);
}

TEST(JsonCoding, TypeRules)
{
    EXPECT_DOUBLE_EQ(read(R"({"weight":3})").weight, 3.0);
    EXPECT_THROW(read(R"({"weight":"3"})"), json::DecodingError);
    EXPECT_THROW(read(R"({"weight":true})"), json::DecodingError);
    EXPECT_THROW(read(R"([1])"), json::DecodingError);
    // A fraction is refused for an int instead of being cut to 1, whereas the whole number 3 above
    // is accepted for a double.
    EXPECT_THROW(json::decode<int>(json::parse("1.5")), json::DecodingError);
    EXPECT_EQ(json::decode<int>(json::parse("7")), 7);
    try {
        read(R"({"fruit":[]})");
        FAIL();
    } catch (const json::DecodingError& error) {
        EXPECT_EQ(error.kind(), json::DecodingError::Kind::keyNotFound);
        EXPECT_STREQ(error.what(), json::kMissingText);
    }
    EXPECT_THROW(json::parse("{"), json::DecodingError);
}

TEST(JsonCoding, EnumerationsAndEnumKeyedMaps)
{
    // An enum-keyed map is stored as a flat array of alternating names and values. Pear occurs
    // twice and the later value wins, so 1 is replaced by 3; the repeated set entry collapses to
    // one.
    const Basket b = read(R"({"weight":0,"prices":["Pear",1,"Maçã",2,"Pear",3],"favourites":["Pear","Pear"]})");
    EXPECT_EQ(b.prices, (std::map<Fruit, double>{{Fruit::apple, 2}, {Fruit::pear, 3}}));
    EXPECT_EQ(b.favourites, std::set<Fruit>{Fruit::pear});
    EXPECT_EQ(read(json::compact(json::encode(b))), b);
    // Three entries leave the last name without a value.
    EXPECT_THROW(read(R"({"weight":0,"prices":["Pear",1,"Maçã"]})"), json::DecodingError);
    try {
        read(R"({"weight":0,"fruit":["pear"]})");
        FAIL();
    } catch (const json::DecodingError& error) {
        // The entry is a string, as it should be, but names no enumerator, so the kind is
        // dataCorrupted and not a type mismatch.
        EXPECT_EQ(error.kind(), json::DecodingError::Kind::dataCorrupted);
        EXPECT_STREQ(error.what(), json::kCorruptedText);
    }
    EXPECT_EQ(json::fromStoredName<Fruit>("Maçã"), Fruit::apple);
    // The plain lookup reports an unknown name as nullopt; the decoder turns the same condition
    // into an exception.
    EXPECT_EQ(json::fromStoredName<Fruit>("maçã"), std::nullopt);
}

TEST(JsonCoding, NestingDepthIsLimited)
{
    // Depth 2 gives "[[]]", so the number of opening brackets is the nesting depth.
    const auto arrays = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_NO_THROW(json::parse(arrays(json::kMaximumDepth)));
    EXPECT_THROW(json::parse(arrays(json::kMaximumDepth + 1)), json::DecodingError);
    // Brackets inside strings, escaped quotes included, do not count.
    const std::string deepText = "[\"\\\"" + std::string(2 * json::kMaximumDepth, '{') + "\"]";
    EXPECT_EQ(json::parse(deepText).size(), 1u);
    EXPECT_THROW(json::parse(std::string(json::kMaximumDepth + 1, '{')), json::DecodingError);
}

TEST(JsonCoding, NonFiniteNumbersCannotBeWritten)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(json::encode(Basket{bad}), json::EncodingError);
    // The NaN sits inside a map here, so the check has to reach nested numbers and not just direct
    // fields.
    EXPECT_THROW(json::encode(Basket{0, {}, std::map<Fruit, double>{{Fruit::pear, std::nan("")}}}),
                 json::EncodingError);
}

} // namespace

#include "core/model/Uuid.hpp"

namespace {

TEST(Uuid, ParsesEitherCaseAndWritesUpperCase)
{
    const auto id = Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->string(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(Uuid::parse(id->string()), id);
    // These are an empty text, a last group one digit short and one digit long, a wrong separator,
    // and text with characters that are not hexadecimal.
    for (const char* bad : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b-d9cb-469f-a165-70867728950e0",
                            "0f8fad5bxd9cb-469f-a165-70867728950e", "../../etc/passwd-aaaa-bbbb-cccccccccccc"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    EXPECT_NE(Uuid::random(), Uuid::random());
    EXPECT_THROW(json::decode<Uuid>(json::parse("\"nope\"")), json::DecodingError);
}

} // namespace
