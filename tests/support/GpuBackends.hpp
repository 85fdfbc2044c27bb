#pragma once
// GPU suites run every test on each backend. BackendTest (or OpenCLTest, for suites of that
// backend alone) gives a test its device; without an OpenCL device the test is skipped, or fails
// when QUORIN_REQUIRE_OPENCL=1.
//
//     class MySuite : public testing_support::BackendTest { ... };
//     INSTANTIATE_TEST_SUITE_P(Backends, MySuite, testing_support::allBackends(), testing_support::backendName);

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/gpu/Gpu.hpp"

namespace platform::gpu {

// Parameters and messages print the backend's name (the value QUORIN_GPU takes).
inline const char* testName(Backend backend) { return backend == Backend::cpu ? "cpu" : "opencl"; }
inline void PrintTo(Backend backend, std::ostream* out) { *out << testName(backend); }

} // namespace platform::gpu

namespace testing_support {

inline auto allBackends() { return ::testing::Values(platform::gpu::Backend::cpu, platform::gpu::Backend::opencl); }

inline std::string backendName(const ::testing::TestParamInfo<platform::gpu::Backend>& info)
{
    return platform::gpu::testName(info.param);
}

inline bool openCLRequired()
{
    const char* require = std::getenv("QUORIN_REQUIRE_OPENCL");
    return require && std::strcmp(require, "1") == 0;
}

// The fixture's device, set up by setUpDevice from SetUp: skips, or fails when QUORIN_REQUIRE_OPENCL=1,
// without one. Suites that set up more stop when IsSkipped() or HasFatalFailure().
template<class Base> class WithDevice : public Base {
protected:
    void setUpDevice(platform::gpu::Backend backend)
    {
        m_device = platform::gpu::device(backend);
        if (m_device)
            return;
        if (openCLRequired())
            FAIL() << "no " << platform::gpu::testName(backend) << " device, and QUORIN_REQUIRE_OPENCL=1";
        GTEST_SKIP() << "no " << platform::gpu::testName(backend) << " device";
    }

    const std::shared_ptr<platform::gpu::Device>& device() const { return m_device; }

private:
    std::shared_ptr<platform::gpu::Device> m_device;
};

// A suite parameterised over the backends.
class BackendTest : public WithDevice<::testing::TestWithParam<platform::gpu::Backend>> {
protected:
    void SetUp() override { setUpDevice(GetParam()); }
};

// A suite of the OpenCL backend alone.
class OpenCLTest : public WithDevice<::testing::Test> {
protected:
    void SetUp() override { setUpDevice(platform::gpu::Backend::opencl); }
};

} // namespace testing_support
