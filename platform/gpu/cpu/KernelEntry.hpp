#pragma once
// What the C++ build of a kernel file tells about its kernels: names, parameters and runners. Both
// backends check bindings against these parameters.

#include <cstddef>
#include <type_traits>

#include "platform/gpu/Gpu.hpp"

namespace platform::gpu::cpu {

struct ParamInfo {
    size_t size;
    bool isPointer;
    size_t pointeeAlign = 1;   // a buffer's offset must be a multiple of this
    bool pointeeConst = false; // the kernel only reads the buffer
};

template<class T> constexpr size_t pointeeAlignment()
{
    if constexpr (std::is_pointer_v<T> && !std::is_void_v<std::remove_pointer_t<T>>)
        return alignof(std::remove_pointer_t<T>);
    else
        return 1;
}

// One bound argument: for a buffer, data is the pointer the kernel receives; for bytes, data points
// at the value's bytes.
struct Arg {
    const void* data = nullptr;
    size_t size = 0;
    bool isBuffer = false;
};

// Runs rows [rowBegin, rowEnd) of the grid; a row is one (y, z) pair, rows counted y fastest.
using RunRows = void (*)(const Arg* args, Size3 grid, size_t rowBegin, size_t rowEnd);
// Runs work items [first, last) of the grid counted x fastest: for grids of few rows, such as one
// thread per pixel in one dimension, which rows alone would leave to one thread.
using RunItems = void (*)(const Arg* args, Size3 grid, size_t first, size_t last);

struct KernelEntry {
    const char* name;
    const ParamInfo* params;
    size_t paramCount;
    RunRows run;
    RunItems runItems;
    // A pass that reads rows around each one it writes: its rows go to tasks in wide bands.
    bool wideBands = false;
};

struct KernelSet {
    const char* name;
    const KernelEntry* entries;
    size_t count;
};

} // namespace platform::gpu::cpu
