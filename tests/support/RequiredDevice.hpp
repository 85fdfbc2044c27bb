#pragma once
// The GPU device of a backend for a test; a missing OpenCL device fails the test when CI requires
// one (QUORIN_REQUIRE_OPENCL=1) and is otherwise left to the caller to skip.

#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "platform/gpu/Gpu.hpp"

namespace testing_support {

inline std::shared_ptr<platform::gpu::Device> requiredDevice(platform::gpu::Backend backend)
{
    auto device = platform::gpu::device(backend);
    if (!device) {
        const char* require = std::getenv("QUORIN_REQUIRE_OPENCL");
        if (require && std::strcmp(require, "1") == 0)
            ADD_FAILURE() << "no OpenCL device, and QUORIN_REQUIRE_OPENCL=1";
    }
    return device;
}

} // namespace testing_support
