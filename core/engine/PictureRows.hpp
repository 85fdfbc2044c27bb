#pragma once
// Runs a function for every row of a picture, rows spread over the processors.

#include <tbb/blocked_range.h>

#include "platform/threads/ParallelFor.hpp"

namespace ColorEngine {

template<typename RowFunction> void forEachRow(int height, const RowFunction& row)
{
    platform::threads::parallelFor(tbb::blocked_range<int>(0, height), [&](const tbb::blocked_range<int>& rows) {
        for (int y = rows.begin(); y != rows.end(); ++y)
            row(y);
    });
}

} // namespace ColorEngine
