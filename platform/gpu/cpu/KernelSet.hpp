/*
 * Turns a kernel function's signature, at compile time, into a parameter table and two loops that
 * call it. The dispatcher passes a runner its argument slots and a range of rows or items; the
 * runner unpacks the slots once, then sets the thread's work item before each call, which is how
 * the kernel learns its position. Ranges of one dispatch can run on several threads because that
 * work item is thread-local.
 */
#pragma once
// The CPU build of a kernel file: each kernel's parameter list and a runner that calls it for every
// work item of a range of rows. A kernel file's generated translation unit lists its kernels with
// CLK_ENTRY.

#include <cstring>
#include <iterator>
#include <tuple>
#include <type_traits>

#include "platform/gpu/Gpu.hpp"
#include "platform/gpu/cpu/KernelEntry.hpp"
#include "platform/gpu/shim.hpp" // last: it defines the kernel qualifiers as macros

namespace platform::gpu::cpu {

template<class T> T unpackArg(const Arg& arg)
{
    // A pointer parameter takes the slot's address itself, while a value is copied out with
    // memcpy, as its bytes need not be aligned for T. The size is not checked here, so the slot
    // must hold at least sizeof(T) bytes.
    if constexpr (std::is_pointer_v<T>) {
        return static_cast<T>(const_cast<void*>(arg.data));
    } else {
        T value;
        std::memcpy(static_cast<void*>(&value), arg.data, sizeof(T));
        return value;
    }
}

template<auto K> struct Adapter;

template<class... A, void (*K)(A...)> struct Adapter<K> {
    static constexpr size_t paramCount = sizeof...(A);
    // The extra last entry keeps the array from having zero length for a kernel without
    // parameters; paramCount leaves it out.
    static constexpr ParamInfo params[sizeof...(A) + 1] = {
        ParamInfo{sizeof(A), std::is_pointer_v<A>, pointeeAlignment<A>(), std::is_const_v<std::remove_pointer_t<A>>}...,
        ParamInfo{0, false, 1, false}};

    static void run(const Arg* args, Size3 grid, size_t rowBegin, size_t rowEnd)
    {
        const std::tuple<A...> unpacked = unpack(args, std::index_sequence_for<A...>{});
        clk::rt::WorkItem& item = start(grid);
        for (size_t row = rowBegin; row < rowEnd; ++row) {
            setRow(item, grid, row);
            for (size_t x = 0; x < grid.width; ++x) {
                item.id[0] = x;
                // The tuple is const, so each call gets fresh copies of by-value arguments.
                std::apply(K, unpacked);
            }
        }
    }

    static void runItems(const Arg* args, Size3 grid, size_t first, size_t last)
    {
        const std::tuple<A...> unpacked = unpack(args, std::index_sequence_for<A...>{});
        clk::rt::WorkItem& item = start(grid);
        // With a width of 100, first = 4096 starts at row 40, x = 96. The width must not be 0.
        size_t row = first / grid.width;
        size_t x = first % grid.width;
        setRow(item, grid, row);
        for (size_t i = first; i < last; ++i) {
            item.id[0] = x;
            std::apply(K, unpacked);
            if (++x == grid.width) {
                x = 0;
                // After the grid's last item this sets a row past the end, but the loop stops
                // before a kernel sees it.
                setRow(item, grid, ++row);
            }
        }
    }

private:
    static clk::rt::WorkItem& start(Size3 grid)
    {
        clk::rt::WorkItem& item = clk::rt::workItem;
        item.size[0] = grid.width;
        item.size[1] = grid.height;
        item.size[2] = grid.depth;
        item.dims = grid.depth > 1 ? 3u : (grid.height > 1 ? 2u : 1u);
        return item;
    }
    static void setRow(clk::rt::WorkItem& item, Size3 grid, size_t row)
    {
        // With a height of 4, row 9 is y = 1, z = 2.
        item.id[1] = row % grid.height;
        item.id[2] = row / grid.height;
    }

    template<size_t... I> static std::tuple<A...> unpack(const Arg* args, std::index_sequence<I...>)
    {
        return std::tuple<A...>(unpackArg<A>(args[I])...);
    }
};

} // namespace platform::gpu::cpu

// Leaves wideBands at its default of false.
#define CLK_ENTRY(ns, kernel)                                                                                          \
    ::platform::gpu::cpu::KernelEntry                                                                                  \
    {                                                                                                                  \
#kernel, ::platform::gpu::cpu::Adapter < &ns::kernel> ::params,                                                \
            ::platform::gpu::cpu::Adapter < &ns::kernel> ::paramCount,                                                 \
            &::platform::gpu::cpu::Adapter < &ns::kernel> ::run,                                                       \
            &::platform::gpu::cpu::Adapter < &ns::kernel> ::runItems                                                   \
    }
