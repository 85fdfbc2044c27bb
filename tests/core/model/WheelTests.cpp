/*
 * Checks that a wheel survives JSON unchanged, that a missing key is refused, and that NaN is
 * neither valid nor encodable.
 */
#include <limits>

#include <gtest/gtest.h>

#include "core/model/Wheel.hpp"

namespace {

TEST(Wheel, JsonAndEquality)
{
    const Wheel w{0.25, -0.5, 1};
    EXPECT_EQ(json::compact(json::encode(w)), R"({"exposure":1.0,"x":0.25,"y":-0.5})");
    EXPECT_EQ(json::decode<Wheel>(json::encode(w)), w);
    // Integers decode as doubles, and -0.0 equals the default's zero.
    EXPECT_EQ(json::decode<Wheel>(json::parse(R"({"x":0,"y":-0.0,"exposure":0})")), Wheel());
    EXPECT_THROW(json::decode<Wheel>(json::parse(R"({"x":0,"y":0})")), json::DecodingError);

    const Wheel nan{std::numeric_limits<double>::quiet_NaN(), 0, 0};
    EXPECT_NE(nan, nan);
    EXPECT_FALSE(nan.valid());
    EXPECT_THROW(json::encode(nan), json::EncodingError);
}

} // namespace
