#include "core/model/InstructionSet.hpp"

namespace instruction_set {

Level widest()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
#if defined(__clang__)
    // clang names no level and not every feature of one; these imply the rest on real processors.
    const bool v3 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi") &&
        __builtin_cpu_supports("bmi2");
    const bool v4 = v3 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
#else
    const bool v3 = __builtin_cpu_supports("x86-64-v3");
    const bool v4 = __builtin_cpu_supports("x86-64-v4");
#endif
    if (v4)
        return Level::v4;
    if (v3)
        return Level::v3;
#endif
    return Level::baseline;
}

} // namespace instruction_set
