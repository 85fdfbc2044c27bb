/*
 * Writes LUT references to JSON and reads them back, with the interpolation flag set and unset,
 * then feeds the decoder a missing and a mistyped field.
 */
#include <gtest/gtest.h>

#include "core/model/CustomLUT.hpp"

namespace {

TEST(CustomLUT, JsonRoundTripsWithAndWithoutInterpolationFlag)
{
    const CustomLUT trilinear{"Film Look-0A1B2C3D.cube", "Film Look", 0.75, std::nullopt};
    const CustomLUT tetrahedral{"Film Look-0A1B2C3D.cube", "Film Look", 1.0, false};
    // Differs from trilinear in the flag alone: absent and false must stay two distinct values.
    EXPECT_NE(trilinear, (CustomLUT{"Film Look-0A1B2C3D.cube", "Film Look", 0.75, false}));
    for (const CustomLUT& lut : {trilinear, tetrahedral}) {
        const json::Value encoded = json::encode(lut);
        // A stored false still writes the key.
        EXPECT_EQ(encoded.contains("tetrahedral"), lut.tetrahedral.has_value());
        EXPECT_EQ(json::decode<CustomLUT>(json::parse(json::compact(encoded))), lut);
    }
    // An integer is accepted as intensity, the text "1" below is not.
    EXPECT_EQ(json::decode<CustomLUT>(json::parse(R"({"file":"a.cube","name":"a","intensity":1})")).intensity, 1.0);
    EXPECT_THROW(json::decode<CustomLUT>(json::parse(R"({"file":"a.cube","intensity":1})")), json::DecodingError);
    EXPECT_THROW(json::decode<CustomLUT>(json::parse(R"({"file":"a.cube","name":"a","intensity":"1"})")),
                 json::DecodingError);
}

} // namespace
