// Included by VectorInterpreter.inl inside its namespace: a kernel of the CPU device alone,
// fusedSharpen, which is sharpen's three blurs of one picture and mirandelSharpen in one dispatch.
//
// As separate dispatches every level goes through two frame-sized textures, written once and read
// once each, and the passes are bound by memory. Here a task takes stripes of the texture, each
// down every row: a stripe's rows are blurred along rows into a window of rows that slides down
// the stripe, blurred along columns from it and handed to the pass, all within the second-level
// cache. The sums are the blur's own, in its order, and with half-float textures every value is
// rounded through a half float where the separate passes store one.

#if QP_ISA != 0

// Output rows of one step down a stripe: the window holds them and the radius above and below.
constexpr int kFusedRows = 32;
// About the widest stripe, in pixels, whose windows of three levels stay in the second-level cache.
constexpr int kFusedStripe = 128;

// Rounds floats to half floats and back: what a half-float texture keeps of them.
inline void throughHalves(float* p, size_t count)
{
    for (size_t k = 0; k < count; k += 4)
        _mm_storeu_ps(p + k,
                      _mm_cvtph_ps(_mm_cvtps_ph(_mm_loadu_ps(p + k), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)));
}

// The first float of `v` on a block's start: rows a whole number of blocks apart then start blocks
// too, and no vector load or store of them crosses a cache line. `v` holds L floats more than used.
template<class Floats> auto aligned(Floats& v)
{
    auto* p = v.data();
    return p + (L - ((uintptr_t)p / sizeof(float)) % L) % L;
}

struct FusedLevel {
    const float* weights;
    int r;
};

// The level of a weights buffer (argument `weights`) and its shape (argument `shape`); the radius
// no larger than the buffer holds weights for.
inline FusedLevel fusedLevel(const platform::gpu::cpu::Arg* args, int weights, int shape)
{
    SpatialBlurShape s;
    std::memcpy(&s, args[shape].data, sizeof s);
    const int held = (int)(args[weights].size / sizeof(float)) - 1;
    return {static_cast<const float*>(args[weights].data),
            std::max(0, std::min((int)min(s.radius, (uint)kSpatialMaxRadius), held))};
}

// The rows of one level's blur along rows over a stripe: a ring of `capacity` rows, each row k of
// the texture's rows extended by clamping at slot k mod capacity and again `capacity` slots on, so
// that any `capacity` rows in order lie one after the other from the first one's slot. It holds
// rows [top, top + rows); `padded` is the source row they are made from.
struct RowWindow {
    std::vector<float> data;
    std::vector<float> padded;
    size_t stride = 0;
    int capacity = 0;
    int top = 0;
    int rows = 0;

    size_t at(int k) const { return (size_t)(((k % capacity) + capacity) % capacity) * stride; }
    float* slot(int k) { return aligned(data) + at(k); }
    // Row `top`, the rows after it following.
    const float* first() const { return aligned(data) + at(top); }
};

// The stripe [x0, x1) of a texture.
struct FusedStripe {
    const float* source;
    const SpatialFrame* frame;
    int x0;
    int x1;
    size_t floats() const { return 4 * (size_t)(x1 - x0); }
    // Of the rows of its windows: whole blocks, and a few more so that the taps of a column do not
    // fall into the same cache sets.
    size_t stride() const { return (floats() + L - 1) / L * L + 16; }
};

// Pixels [x0 - r, x1 + r) of texture row y, clamped to the row, as floats at `middle`, which lies on
// a block's start and has a block of readable floats past the taps on either side.
inline void paddedRow(const FusedStripe& s, int y, int r, float* middle)
{
    const SpatialFrame& f = *s.frame;
    const int from = std::max(s.x0 - r, 0);
    const int to = std::min(s.x1 + r, f.width);
    float* at = middle + 4 * (ptrdiff_t)(from - s.x0);
    const size_t first = ((size_t)y * (size_t)f.width + (size_t)from) * 4;
    const size_t count = 4 * (size_t)(to - from);
    if (f.format == 1)
        halvesToFloats(reinterpret_cast<const uint16_t*>(s.source) + first, at, count);
    else
        std::memcpy(at, s.source + first, count * sizeof(float));
    for (int x = s.x0 - r; x < from; ++x)
        std::memcpy(middle + 4 * (ptrdiff_t)(x - s.x0), at, 4 * sizeof(float));
    for (int x = to; x < s.x1 + r; ++x)
        std::memcpy(middle + 4 * (ptrdiff_t)(x - s.x0), at + count - 4, 4 * sizeof(float));
}

// A stripe's short pieces of rows defeat the processor's own prefetching: the rows a few steps
// down are asked for ahead.
constexpr int kRowsAhead = 16;

// Pixels [x0 - r, x1 + r) of texture row y, clamped to the row, into the cache.
inline void prefetchRow(const FusedStripe& s, int y, int r)
{
    const SpatialFrame& f = *s.frame;
    const size_t pixel = f.format == 1 ? 8 : 16;
    const char* row = reinterpret_cast<const char*>(s.source) + (size_t)y * (size_t)f.width * pixel;
    const char* from = row + (size_t)std::max(s.x0 - r, 0) * pixel;
    const char* to = row + (size_t)std::min(s.x1 + r, f.width) * pixel;
    for (const char* p = from; p < to; p += 64)
        _mm_prefetch(p, _MM_HINT_T0);
}

// Row k of the level's blur along rows (texture row k clamped) into `out`: straight from a float
// texture's row where the taps of the stripe lie within it, else through a padded copy.
inline void rowOfLevel(const FusedStripe& s, const FusedLevel& level, int k, RowWindow& w, float* out)
{
    const SpatialFrame& f = *s.frame;
    const int y = clamp(k, 0, f.height - 1);
    prefetchRow(s, clamp(k + kRowsAhead, 0, f.height - 1), level.r);
    const float* at = s.source + ((size_t)y * (size_t)f.width + (size_t)s.x0) * 4;
    // The aligned form reads up to a block past its taps.
    const int reach = level.r + L / 4;
    if (f.format == 0 && s.x0 - reach >= 0 && s.x1 + reach <= f.width && ((uintptr_t)at & (sizeof(V) - 1)) == 0) {
        blurRowAligned<false>(at, out, s.floats(), level.weights, level.r);
        return;
    }
    const size_t pad = 4 * (size_t)level.r + L;
    w.padded.resize(std::max(w.padded.size(), s.floats() + 2 * pad + L));
    float* middle = w.padded.data() + pad;
    middle += (L - ((uintptr_t)middle / sizeof(float)) % L) % L;
    paddedRow(s, y, level.r, middle);
    blurRowAligned<false>(middle, out, s.floats(), level.weights, level.r);
    if (f.format == 1)
        throughHalves(out, s.floats());
}

// Makes the window hold rows [y0 - r, y0 + count + r), making those it lacks (a row past the
// texture's edge is the copy of the one before it).
void slideWindow(const FusedStripe& s, const FusedLevel& level, int y0, int count, RowWindow& w)
{
    const int top = y0 - level.r;
    const int end = y0 + count + level.r;
    const size_t stride = s.stride();
    const int capacity = kFusedRows + 2 * level.r;
    if (w.stride != stride || w.capacity != capacity)
        w.rows = 0;
    w.stride = stride;
    w.capacity = capacity;
    w.data.resize(std::max(w.data.size(), 2 * (size_t)capacity * stride + L));
    const int held = w.rows > 0 ? w.top + w.rows : top;
    const int height = s.frame->height;
    const size_t bytes = s.floats() * sizeof(float);
    for (int k = std::max(top, held); k < end; ++k) {
        float* out = w.slot(k);
        if (k > top && clamp(k, 0, height - 1) == clamp(k - 1, 0, height - 1))
            std::memcpy(out, w.slot(k - 1), bytes);
        else
            rowOfLevel(s, level, k, w, out);
        std::memcpy(out + (size_t)capacity * stride, out, bytes);
    }
    w.top = top;
    w.rows = end - top;
}

// Rows [y0, y0 + count) of the level blurred along columns from its window into `out` (rows
// `stride` floats apart), in groups of floats whose taps stay in the first-level cache.
void columnsOfLevel(const FusedStripe& s, const FusedLevel& level, const RowWindow& w, int count, float* out)
{
    const size_t stride = w.stride;
    const size_t floats = s.floats();
    for (size_t group = 0; group < floats; group += kColumnGroup) {
        const size_t n = std::min(kColumnGroup, floats - group);
        int y = 0;
        for (; y + 4 <= count; y += 4)
            blurFourRows<false>(w.first() + (size_t)(y + level.r) * stride + group, stride,
                                out + (size_t)y * stride + group, stride, n, level.weights, level.r);
        for (; y < count; ++y)
            blurSpan(w.first() + (size_t)(y + level.r) * stride + group, out + (size_t)y * stride + group, n,
                     level.weights, level.r, stride);
    }
    if (s.frame->format == 1)
        for (int y = 0; y < count; ++y)
            throughHalves(out + (size_t)y * stride, floats);
}

// The working rows of a task's stripes, per thread (see Scratch).
struct FusedScratch {
    RowWindow windows[3];
    std::vector<float> levels[3];
};

FusedScratch& fusedScratch()
{
    thread_local std::unique_ptr<FusedScratch> mine;
    if (!mine)
        mine = std::make_unique<FusedScratch>();
    return *mine;
}

// Stripes of a row `width` pixels wide: a multiple of twice the pool's threads (the device hands
// a wide-band pass's rows out in about that many tasks, each then taking the same share of them),
// each at most about kFusedStripe pixels.
inline int fusedStripeCount(int width)
{
    const int tasks = 2 * std::max(1, tbb::this_task_arena::max_concurrency());
    return tasks * std::max(1, (width + tasks * kFusedStripe - 1) / (tasks * kFusedStripe));
}

// Stripe i's first pixel: on a block's start but for the row's end.
inline int fusedStripeEdge(int i, int stripes, int width)
{
    return i >= stripes ? width : (int)((int64_t)i * width / stripes) / L * L;
}

// Stripes [first, last) of `stripes`, each down every row: `levels` blurred, then pass(stripe, y0,
// count, columns) for each step of rows, columns[i] the level i's rows [y0, y0 + count)
// (stripe.stride() floats apart).
template<class Pass>
void fusedStripes(const float* source, const SpatialFrame& f, const FusedLevel* levels, int levelCount, int first,
                  int last, int stripes, Pass pass)
{
    FusedScratch& scratch = fusedScratch();
    for (int i = first; i < last; ++i) {
        const FusedStripe stripe{source, &f, fusedStripeEdge(i, stripes, f.width),
                                 fusedStripeEdge(i + 1, stripes, f.width)};
        if (stripe.x0 >= stripe.x1)
            continue;
        const float* columns[3] = {};
        for (int l = 0; l < levelCount; ++l) {
            scratch.windows[l].rows = 0;
            scratch.levels[l].resize(std::max(scratch.levels[l].size(), (size_t)kFusedRows * stripe.stride() + L));
            columns[l] = aligned(scratch.levels[l]);
        }
        for (int y0 = 0; y0 < f.height; y0 += kFusedRows) {
            const int count = std::min(kFusedRows, f.height - y0);
            for (int l = 0; l < levelCount; ++l) {
                slideWindow(stripe, levels[l], y0, count, scratch.windows[l]);
                columnsOfLevel(stripe, levels[l], scratch.windows[l], count, aligned(scratch.levels[l]));
            }
            pass(stripe, y0, count, columns);
        }
    }
}

// The share of a dispatch's stripes of the task given rows [rowBegin, rowEnd) of the grid, or work
// items [first, last) of it: the choice depends on the dispatch alone, so every task makes the same.
template<class Run> void byStripeShares(const SpatialFrame& f, size_t part, size_t partEnd, size_t parts, Run run)
{
    if (f.width <= 0 || f.height <= 0 || parts == 0)
        return;
    const int stripes = fusedStripeCount(f.width);
    const int first = (int)(std::min(part, parts) * (size_t)stripes / parts);
    const int last = (int)(std::min(partEnd, parts) * (size_t)stripes / parts);
    if (first < last)
        run(first, last, stripes);
    // The streamed stores are seen by whoever reads the texture after this task.
    _mm_sfence();
}

// Pixel x of a level's row at `row` as the kernel's float4.
inline float4 levelPixel(const float* row, int x)
{
    const float* p = row + 4 * (size_t)x;
    return make_float4(p[0], p[1], p[2], p[3]);
}

// Pixels [x0, x1) of rows [y0, y0 + count): block(i, x) for blocks of L pixels, pixel(i, x) for the
// others, i the texel index and x the pixel's place in the stripe.
template<class RunBlock, class Pixel>
void byStripePixels(const FusedStripe& s, int y0, int count, RunBlock block, Pixel pixel)
{
    const int n = s.x1 - s.x0;
    for (int y = y0; y < y0 + count; ++y) {
        const int row = y * s.frame->width + s.x0;
        int x = 0;
        for (; x + L <= n; x += L)
            block(row + x, y - y0, x);
        for (; x < n; ++x)
            pixel(row + x, y - y0, x);
    }
}

// ---- fusedSharpen: 0 source, 1 output, 2-4 weights of the levels, 5-7 their SpatialBlurShape (the
// radius), 8 SpatialSharpen, 9 frame

constexpr platform::gpu::cpu::ParamInfo kTexture{sizeof(const float*), true, alignof(float), true};
constexpr platform::gpu::cpu::ParamInfo kOutput{sizeof(float*), true, alignof(float), false};
constexpr platform::gpu::cpu::ParamInfo kShape{sizeof(SpatialBlurShape), false, 1, false};
constexpr platform::gpu::cpu::ParamInfo kFrame{sizeof(SpatialFrame), false, 1, false};
constexpr platform::gpu::cpu::ParamInfo kFusedSharpenParams[] = {
    kTexture, kOutput, kTexture, kTexture, kTexture, kShape, kShape, kShape, {sizeof(SpatialSharpen), false, 1, false},
    kFrame};

struct FusedSharpen {
    const float* source;
    float* output;
    FusedLevel levels[3];
    SpatialSharpen sharpen;
    SpatialFrame frame;
};

FusedSharpen unpackFusedSharpen(const platform::gpu::cpu::Arg* args)
{
    FusedSharpen s{static_cast<const float*>(args[0].data),
                   static_cast<float*>(const_cast<void*>(args[1].data)),
                   {fusedLevel(args, 2, 5), fusedLevel(args, 3, 6), fusedLevel(args, 4, 7)},
                   {},
                   {}};
    std::memcpy(&s.sharpen, args[8].data, sizeof s.sharpen);
    std::memcpy(&s.frame, args[9].data, sizeof s.frame);
    return s;
}

void fusedSharpenShare(const FusedSharpen& s, int first, int last, int stripes)
{
    const int f = s.frame.format;
    fusedStripes(s.source, s.frame, s.levels, 3, first, last, stripes,
                 [&](const FusedStripe& stripe, int y0, int count, const float* const* columns) {
                     const size_t stride = stripe.stride();
                     auto level = [&](int l, int row) { return columns[l] + (size_t)row * stride; };
                     byStripePixels(
                         stripe, y0, count,
                         [&](int i, int row, int x) {
                             Channels b[3];
                             for (int l = 0; l < 3; ++l)
                                 loadPixels(level(l, row) + 4 * (size_t)x, b[l].r, b[l].g, b[l].b, b[l].a);
                             storeSharpened(s.output, f, i, s.sharpen, loadChannels(s.source, f, i), b[0], b[1], b[2]);
                         },
                         [&](int i, int row, int x) {
                             spatial_store(s.output, f, i,
                                           spatial_sharpen(s.sharpen, spatial_load(s.source, f, i),
                                                           levelPixel(level(0, row), x), levelPixel(level(1, row), x),
                                                           levelPixel(level(2, row), x)));
                         });
                 });
}

void fusedSharpenRows(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t rowBegin, size_t rowEnd)
{
    const FusedSharpen s = unpackFusedSharpen(args);
    byStripeShares(s.frame, rowBegin, rowEnd, grid.height * grid.depth,
                   [&](int first, int last, int stripes) { fusedSharpenShare(s, first, last, stripes); });
}

void fusedSharpenItems(const platform::gpu::cpu::Arg* args, platform::gpu::Size3 grid, size_t first, size_t last)
{
    const FusedSharpen s = unpackFusedSharpen(args);
    byStripeShares(s.frame, first, last, grid.width * grid.height * grid.depth,
                   [&](int from, int to, int stripes) { fusedSharpenShare(s, from, to, stripes); });
}

#endif
