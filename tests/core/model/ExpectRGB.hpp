#pragma once
// Channel-by-channel comparison of colour triples in tests.

#include <string>

#include <gtest/gtest.h>

#include "core/model/Vec3.hpp"

inline void expectNear(const RGB& actual, const RGB& expected, double tolerance, const std::string& what)
{
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << what << ", channel " << c;
}
