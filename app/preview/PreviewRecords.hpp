#pragma once
// The host's view of the records the preview kernels take by value (resources/PreviewParameters.h),
// their layout pinned here; the kernels report their own layout to a test on each backend.

#include <cstddef>

namespace preview::records {
#include "resources/PreviewParameters.h"
}

namespace preview::records {

static_assert(sizeof(FrameParams) == 16 && offsetof(FrameParams, windowCount) == 12);
static_assert(sizeof(ScopeParams) == 32 && offsetof(ScopeParams, chroma) == 24);
static_assert(sizeof(TraceParams) == 32 && offsetof(TraceParams, textureHeight) == 20);
static_assert(sizeof(ToneParams) == 48 && offsetof(ToneParams, color) == 32);
static_assert(offsetof(TraceParams, planes) == 24 && offsetof(ToneParams, planes) == 20);

} // namespace preview::records
