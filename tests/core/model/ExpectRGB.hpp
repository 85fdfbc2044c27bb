#pragma once
// Channel-by-channel comparison of colour triples in tests.

#include "core/model/Vec3.hpp"

#include <gtest/gtest.h>

#include <string>

inline void expectNear(const RGB& actual, const RGB& expected, double tolerance, const std::string& what)
{
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << what << ", channel " << c;
}
