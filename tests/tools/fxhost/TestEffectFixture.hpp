#pragma once
// The test effect library, loaded once per test program, and instances of its effect.

#include <memory>

#include <dlfcn.h>

#include "tests/tools/fxhost/TestEffectIDs.hpp"
#include "tools/fxhost/EffectInstance.hpp"
#include "tools/fxhost/ServiceLibrary.hpp"

namespace test_effect {

inline const fxhost::ServiceLibrary& library()
{
    static const fxhost::ServiceLibrary loaded(FX_TEST_EFFECT);
    return loaded;
}

inline std::unique_ptr<fxhost::EffectInstance> makeInstance(const fxhost::HostOptions& options = {},
                                                            platform::fxplug::FxRemoteWindowAPI_v4* windows = nullptr)
{
    return std::make_unique<fxhost::EffectInstance>(library().effect("Test Gain"), options, windows);
}

// The most renders the effect had in flight at once, over the program's life.
inline int mostConcurrentRenders()
{
    library();
    void* handle = dlopen(FX_TEST_EFFECT, RTLD_NOW | RTLD_NOLOAD);
    const auto entry = reinterpret_cast<int (*)()>(handle ? dlsym(handle, kLibraryEntryMostConcurrent) : nullptr);
    const int most = entry ? entry() : -1;
    if (handle)
        dlclose(handle);
    return most;
}

} // namespace test_effect
