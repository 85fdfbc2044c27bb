
// Quorin Pro preview kernels: the player's picture with its monitoring aids, the scope counts,
// the line-drawn trace images and the curve histogram.
//
// Compiled after QuorinPro.cl into one program (the op-list interpreter and the matte functions
// come from there) and kept to the same portable subset. Counters are 32-bit atomic additions.

// ---- the calls into QuorinPro.cl (all of them) -----------------------------------------------

static inline float4 pv_program(float4 c, __global const float* tables, __global const float* program,
                                __global const float* gamut, int gamutSize, float u, float v, float ratio)
{
    return mirandelProgram(c, tables, program, 0, gamut, gamutSize, u, v, ratio);
}

static inline float pv_qualifier(__global const float* parameters, float4 c) { return qualifierMatte(parameters, c); }

static inline float pv_window(__global const float* parameters, int count, float u, float v, float ratio)
{
    return windowMatte(parameters, count, u, v, ratio);
}

// ---- records passed by value ------------------------------------------------------------------

#include "PreviewParameters.h"

// ---- helpers ----------------------------------------------------------------------------------

static inline float pv_luma(float4 c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

// fmin(x, 1) once x > 0 has ruled out not-a-number, in a plain comparison.
static inline float pv_clamp01(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

static inline float4 pv_grey(float v, float a) { return make_float4(v, v, v, a); }

static inline float pv_largest(float4 c) { return fmax(c.x, fmax(c.y, c.z)); }

static inline uint pv_byte(float v) { return (uint)(pv_clamp01(v) * 255.0f + 0.5f); }

// The copy of the counters a row of `rows` adds into: bands of rows, so that the rows running at
// once mostly count into copies of their own.
static inline int pv_copyOf(int row, int rows)
{
    const int copy = row * PREVIEW_COUNT_COPIES / (rows > 1 ? rows : 1);
    return copy < 0 ? 0 : (copy >= PREVIEW_COUNT_COPIES ? PREVIEW_COUNT_COPIES - 1 : copy);
}

static inline float4 pv_unpremultiplied(float4 p)
{
    if (!(p.w > 0.0f))
        return p;
    return make_float4(p.x / p.w, p.y / p.w, p.z / p.w, p.w);
}

static inline float4 pv_highlight(float4 display, float k)
{
    const float g = 0.6f * pv_clamp01(pv_luma(display));
    return make_float4(mix(g, display.x, k), mix(g, display.y, k), mix(g, display.z, k), display.w);
}

static inline float traceOpacity(float density, float brightness)
{
    if (!(density > 0.0f))
        return 0.0f;
    const float energy = density < 1.0f ? 0.45f * density * density : 0.45f + 0.72f * log2(density);
    return 0.99f * (1.0f - exp2(-energy * brightness));
}

// ---- the monitoring aids of one pixel ---------------------------------------------------------

// The monitor programs and parameters of a frame.
typedef struct PreviewMonitors {
    __global const float* tables;
    __global const float* gamut;
    int gamutSize;
    int windowCount;
    __global const float* toDisplay;
    __global const float* m;
    __global const float* midRest;
    __global const float* midEncode;
    __global const float* skinLight;
    __global const float* falseLight;
    __global const float* keySource;
    __global const float* windowShow;
} PreviewMonitors;

typedef struct PreviewPixel {
    float4 graded;
    float4 display;
    int onBar;
    float barCode;
} PreviewPixel;

static inline float4 pv_run(PreviewMonitors s, __global const float* program, float4 c, float u, float v, float ratio)
{
    return pv_program(c, s.tables, program, s.gamut, s.gamutSize, u, v, ratio);
}

static inline float pv_midEncodeGreen(PreviewMonitors s, float grey, float u, float v, float ratio)
{
    return pv_run(s, s.midEncode, pv_grey(grey, 1.0f), u, v, ratio).y;
}

// The zone colour of Skin False Color, or alpha -1 for none.
static inline float4 pv_skinZone(__global const float* m, float4 light, float4 output)
{
    const float4 none = make_float4(0.0f, 0.0f, 0.0f, -1.0f);
    if (m[16] != 0.0f) {
        const float high = pv_largest(light);
        const float low = fmin(light.x, fmin(light.y, light.z));
        if (!(high > 0.000001f) || !(light.x >= light.y && light.x >= light.z) || !(high - low > 1e-9f))
            return none;
        const float hue = 60.0f * (light.y - light.z) / (high - low);
        const float saturation = (high - low) / high;
        if (!(hue >= 5.0f && hue <= 40.0f && saturation >= 0.12f && saturation <= 0.95f))
            return none;
    }
    const int shown = (int)m[17];
    if (pv_largest(output) >= 0.995f)
        return (shown & 8) ? make_float4(1.0f, 0.0f, 0.0f, 1.0f) : none;
    const float s = log2(fmax(pv_luma(light), 0.000001f) / 0.18f) - m[12];
    const float z = m[13];
    const float b = m[14];
    int zone = 0;
    if (fabs(s) <= z)
        zone = 2;
    else if (s >= -z - b && s < -z)
        zone = 1;
    else if (s >= -z - b - 2.0f && s < -z - b)
        zone = 16;
    else if (s > z && s <= z + b)
        zone = 4;
    if ((shown & zone) == 0)
        return none;
    if (zone == 16)
        return make_float4(0.55f, 0.0f, 0.75f, 1.0f);
    if (zone == 1)
        return make_float4(0.0f, 0.3f, 1.0f, 1.0f);
    if (zone == 2)
        return make_float4(1.0f, 0.55f, 0.75f, 1.0f);
    return make_float4(1.0f, 1.0f, 0.0f, 1.0f);
}

// The False Color zone colour, or alpha -1 for none.
static inline float4 pv_falseZone(__global const float* m, float reading, int clipped)
{
    const int n = (int)clamp(m[22], 0.0f, 10.0f);
    for (int i = 0; i < n; ++i) {
        __global const float* z = m + 24 + 6 * i;
        const int match = z[5] != 0.0f ? clipped : (reading >= z[0] && reading < z[1]);
        if (match)
            return make_float4(z[2], z[3], z[4], 1.0f);
    }
    return make_float4(0.0f, 0.0f, 0.0f, -1.0f);
}

// Where the Mid Gray bar covers a pixel, and the code value it shows there.
typedef struct PreviewBar {
    int on;
    float code;
} PreviewBar;

static inline PreviewBar pv_bar(PreviewMonitors s, int column, int row, float u, float v, float ratio)
{
    __global const float* m = s.m;
    PreviewBar bar;
    bar.on = 0;
    bar.code = 0.0f;
    const float x = ((float)column + 0.5f) / m[0];
    const float y = ((float)row + 0.5f) / m[1];
    if (!(x >= m[5] && x <= m[6] && y >= m[7] && y <= m[8]))
        return bar;
    const float t = clamp((x - m[5]) / fmax(m[6] - m[5], 0.000001f), 0.0f, 1.0f);
    float code = m[9] >= 0.0f ? m[9] : pv_midEncodeGreen(s, 0.18f, u, v, ratio);
    if (m[4] != 0.0f && (m[3] == 0.0f || y < 0.5f * (m[7] + m[8]))) {
        if (m[4] == 1.0f)
            code = t;
        else
            code = pv_midEncodeGreen(s, 0.18f * exp2(fmin(floor(13.0f * t), 12.0f) - 6.0f), u, v, ratio);
    }
    bar.on = 1;
    bar.code = code;
    return bar;
}

static inline int pv_barShown(__global const float* m)
{
    return m[0] > 0.0f && m[2] != 0.0f && (m[3] != 0.0f || m[4] != 0.0f);
}

// Whether preview_monitor changes any pixel: without, it gives the grade's output and the display
// conversion of it.
static inline int pv_anyAid(__global const float* m, int windowCount)
{
    return pv_barShown(m) ||
        (m[0] > 0.0f && (m[11] != 0.0f || m[20] != 0.0f || m[86] != 0.0f || (m[100] != 0.0f && windowCount > 0)));
}

// Mid Gray, the display conversion and the marking aids for one pixel whose grade gave `output`;
// `original` is the pixel as handed in, un-premultiplied. `ran`, when given, holds at `index` the
// display program already run on `output`, used unless Mid Gray paints the pixel.
static inline PreviewPixel preview_monitor(PreviewMonitors s, float4 output, float4 original, int column, int row,
                                           __global const float4* ran, int index)
{
    __global const float* m = s.m;
    const float w = fmax(m[0], 1.0f);
    const float h = fmax(m[1], 1.0f);
    const float u = ((float)column + 0.5f) / w;
    const float v = ((float)row + 0.5f) / h;
    const float ratio = m[0] / h;
    const float alpha = output.w;
    PreviewPixel p;
    p.onBar = 0;
    p.barCode = 0.0f;
    int painted = 0;
    if (pv_barShown(m)) {
        const PreviewBar bar = pv_bar(s, column, row, u, v, ratio);
        if (bar.on) {
            output = pv_run(s, s.midRest, pv_grey(bar.code, alpha), u, v, ratio);
            output.w = alpha;
            p.onBar = 1;
            p.barCode = bar.code;
            painted = 1;
        } else if (m[10] != 0.0f) {
            output = make_float4(0.0f, 0.0f, 0.0f, alpha);
            painted = 1;
        }
    }
    p.graded = output;
    float4 display = ran != 0 && !painted ? ran[index] : pv_run(s, s.toDisplay, output, u, v, ratio);
    display.w = alpha;
    const int marks = m[0] > 0.0f && !painted;
    if (marks && m[11] != 0.0f) {
        const float4 light = pv_run(s, s.skinLight, original, u, v, ratio);
        const float4 zone = pv_skinZone(m, light, output);
        if (zone.w >= 0.0f)
            display = make_float4(zone.x, zone.y, zone.z, alpha);
        else if (m[15] != 0.0f)
            display = pv_grey(pv_clamp01(pv_luma(display)), alpha);
    }
    if (marks && m[20] != 0.0f && m[11] == 0.0f) {
        const float reading = m[20] == 1.0f
            ? log2(fmax(pv_luma(pv_run(s, s.falseLight, original, u, v, ratio)), 0.000001f) / 0.18f)
            : pv_luma(output);
        const float4 zone = pv_falseZone(m, reading, pv_largest(output) >= 0.995f);
        if (zone.w >= 0.0f)
            display = make_float4(zone.x, zone.y, zone.z, alpha);
        else if (m[21] != 0.0f)
            display = pv_grey(pv_clamp01(pv_luma(display)), alpha);
    }
    if (marks && m[86] != 0.0f)
        display = pv_highlight(display, pv_qualifier(m + 87, pv_run(s, s.keySource, original, u, v, ratio)));
    if (marks && m[100] != 0.0f && s.windowCount > 0)
        display = pv_highlight(display, pv_window(s.windowShow, s.windowCount, u, v, ratio));
    p.display = display;
    return p;
}

// ---- the curve histogram ----------------------------------------------------------------------

// One value counted into a copy of the counters that no other work item counts into.
static inline void preview_count(__global uint* histogram, float4 h)
{
    const int finite[3] = {isfinite(h.x), isfinite(h.y), isfinite(h.z)};
    const float c[3] = {h.x, h.y, h.z};
    for (int k = 0; k < 3; ++k)
        if (finite[k])
            histogram[k * 256 + (int)(pv_clamp01(c[k]) * 255.0f)] += 1u;
    if (!(finite[0] && finite[1] && finite[2]))
        return;
    const float r = h.x;
    const float g = h.y;
    const float b = h.z;
    if (sqrt(((r - g) * (r - g) + (g - b) * (g - b) + (b - r) * (b - r)) / 2.0f) > 0.0001f) {
        float hue = atan2((r + g - 2.0f * b) * 0.40824829f, (r - g) * 0.70710678f) * (180.0f / 3.14159265f) - 30.0f;
        // Rounding leaves pure red a hair below 0 degrees: it belongs to bin 0, not 359.
        if (hue < 0.0f)
            hue = hue > -0.001f ? 0.0f : hue + 360.0f;
        histogram[768 + (int)fmin(359.0f, fmax(hue, 0.0f))] += 1u;
    }
    histogram[1128 + (int)(pv_clamp01(pv_luma(h)) * 255.0f)] += 1u;
}

// ---- the frame --------------------------------------------------------------------------------

// The pixels un-premultiplied, as the op list takes them (mirandelApply runs the grade and the
// display programs over them before the frame); with frame.histogram 2 also the pixels the curve
// histogram counts, every 7th of the original, side by side, for a pass of the grade before curves
// over them all. Parameters: 0 input, 1 code, 2 FrameParams, 3 original, 4 samples.
__kernel void previewCode(__global const float4* input, __global float4* code, FrameParams frame,
                          __global const float4* original, __global float4* samples)
{
    const int i = (int)get_global_id(0);
    if (i >= frame.count)
        return;
    code[i] = pv_unpremultiplied(input[i]);
    if (frame.histogram == 2 && i % 7 == 0)
        samples[i / 7] = pv_unpremultiplied(original[i]);
}

// Parameters: 0 input, 1 graded, 2 shown (RGBA8 packed, red lowest), 3 tables, 4 the grade's program
// already run on each pixel's code, 5 toDisplay, 6 FrameParams, 7 original, 8 m, 9 midRest,
// 10 midEncode, 11 skinLight, 12 falseLight, 13 keySource, 14 windowShow, 15 gamut texture,
// 16 toDisplay already run on parameter 4; grid: one item per PREVIEW_FRAME_RUN pixels.
__kernel void mirandelFrame(__global const float4* input, __global float4* graded, __global uint* shown,
                            __global const float* tables, __global const float4* ranProgram,
                            __global const float* toDisplay, FrameParams frame, __global const float4* original,
                            __global const float* m, __global const float* midRest, __global const float* midEncode,
                            __global const float* skinLight, __global const float* falseLight,
                            __global const float* keySource, __global const float* windowShow,
                            __global const float* gamut, __global const float4* ranDisplay)
{
    const int first = (int)get_global_id(0) * PREVIEW_FRAME_RUN;
    const int end = min(first + PREVIEW_FRAME_RUN, frame.count);
    const int aids = pv_anyAid(m, frame.windowCount);
    for (int i = first; i < end; ++i) {
        const float4 pixel = input[i];
        if (!(pixel.w > 0.0f)) {
            graded[i] = splat4(0.0f);
            shown[i] = 0u;
            continue;
        }
        float4 output = ranProgram[i];
        output.w = pixel.w;
        float4 display = ranDisplay[i];
        if (aids) {
            const int perRow = (int)fmax(m[0], 1.0f);
            PreviewMonitors s;
            s.tables = tables;
            s.gamut = gamut;
            s.gamutSize = frame.gamutSize;
            s.windowCount = frame.windowCount;
            s.toDisplay = toDisplay;
            s.m = m;
            s.midRest = midRest;
            s.midEncode = midEncode;
            s.skinLight = skinLight;
            s.falseLight = falseLight;
            s.keySource = keySource;
            s.windowShow = windowShow;
            const PreviewPixel p =
                preview_monitor(s, output, pv_unpremultiplied(original[i]), i % perRow, i / perRow, ranDisplay, i);
            output = p.graded;
            display = p.display;
        }
        graded[i] = output;
        // Clamped before the alpha multiplies: a colour byte never exceeds the alpha byte.
        const float a = pv_clamp01(pixel.w);
        shown[i] = pv_byte(pv_clamp01(display.x) * a) | (pv_byte(pv_clamp01(display.y) * a) << 8) |
            (pv_byte(pv_clamp01(display.z) * a) << 16) | (pv_byte(a) << 24);
    }
}

// The value pixel i adds to the curve histogram, as previewHistogram takes it (see there).
static inline float4 pv_histogramValue(PreviewMonitors s, __global const float4* original,
                                       __global const float* beforeCurves, __global const float* midBeforeCurves,
                                       FrameParams frame, __global const float4* ranSamples, int i)
{
    __global const float* m = s.m;
    const int perRow = (int)fmax(m[0], 1.0f);
    const int column = i % perRow;
    const int row = i / perRow;
    const float h = fmax(m[1], 1.0f);
    const float u = ((float)column + 0.5f) / fmax(m[0], 1.0f);
    const float v = ((float)row + 0.5f) / h;
    const float ratio = m[0] / h;
    PreviewBar bar;
    bar.on = 0;
    bar.code = 0.0f;
    if (pv_barShown(m))
        bar = pv_bar(s, column, row, u, v, ratio);
    if (bar.on && m[18] != 0.0f)
        return pv_run(s, midBeforeCurves, pv_grey(bar.code, 1.0f), u, v, ratio);
    if (frame.histogram == 2)
        return ranSamples[i / 7];
    return pv_run(s, beforeCurves, pv_unpremultiplied(original[i]), u, v, ratio);
}

// The curve histogram of every 7th pixel, a pass of its own: counting in the frame kernel made
// each atomic addition wait for the frame's outstanding stores. Each work item counts a run of
// the samples into a copy of the counters of its own, without atomics (samples of a smooth
// picture fall into the same few counters, which items adding at once fought over). With
// frame.histogram 2 a pixel off the Mid Gray bar counts its sample already run through the grade
// before curves (parameter 10, previewCode's samples); with 1 the grade runs here, at the pixel's
// place. Parameters: 0 input, 1 original, 2 tables, 3 beforeCurves, 4 midBeforeCurves,
// 5 midEncode, 6 m, 7 gamut texture, 8 histogram (PREVIEW_HISTOGRAM_COPIES copies of its
// counters), 9 FrameParams, 10 the ran samples; grid 1 x PREVIEW_HISTOGRAM_COPIES.
__kernel void previewHistogram(__global const float4* input, __global const float4* original,
                               __global const float* tables, __global const float* beforeCurves,
                               __global const float* midBeforeCurves, __global const float* midEncode,
                               __global const float* m, __global const float* gamut, __global uint* histogram,
                               FrameParams frame, __global const float4* ranSamples)
{
    const int copy = (int)get_global_id(1);
    if (frame.histogram == 0 || copy >= PREVIEW_HISTOGRAM_COPIES)
        return;
    PreviewMonitors s;
    s.tables = tables;
    s.gamut = gamut;
    s.gamutSize = frame.gamutSize;
    s.windowCount = frame.windowCount;
    s.toDisplay = 0;
    s.m = m;
    s.midRest = 0;
    s.midEncode = midEncode;
    s.skinLight = 0;
    s.falseLight = 0;
    s.keySource = 0;
    s.windowShow = 0;
    __global uint* counts = histogram + copy * PREVIEW_HISTOGRAM_COUNTERS;
    const int samples = (frame.count + 6) / 7;
    const int end = (copy + 1) * samples / PREVIEW_HISTOGRAM_COPIES;
    for (int k = copy * samples / PREVIEW_HISTOGRAM_COPIES; k < end; ++k)
        if (input[k * 7].w > 0.0f)
            preview_count(counts,
                          pv_histogramValue(s, original, beforeCurves, midBeforeCurves, frame, ranSamples, k * 7));
}

// ---- scope counts -----------------------------------------------------------------------------

static inline int pv_scopeCells(ScopeParams p) { return (p.colored ? 3 : 1) * p.levels * p.columns; }

// The counter of a signal in a plane and grid column, or -1 for a signal that is not counted.
static inline int pv_scopeCell(ScopeParams p, int plane, float signal, int x)
{
    if (!isfinite(signal))
        return -1;
    const int level = (int)(pv_clamp01(signal) * (float)(p.levels - 1) + 0.5f);
    return (plane * p.levels + level) * p.columns + x;
}

static inline void scopeAdd(__global uint* counts, ScopeParams p, int plane, float signal, int x)
{
    const int cell = pv_scopeCell(p, plane, signal, x);
    if (cell >= 0)
        atomic_inc_u32(counts + cell);
}

// A count into a cell no other work item counts into.
static inline void pv_scopeOwn(__global uint* counts, ScopeParams p, int plane, float signal, int x)
{
    const int cell = pv_scopeCell(p, plane, signal, x);
    if (cell >= 0)
        counts[cell] += 1u;
}

// The waveform and parade counts without atomics: each work item counts the pixels of one band
// of rows in the picture columns of PREVIEW_SCOPE_GROUP grid columns (for the parade, those
// columns of each channel's part) into the band's copy, where no other work item counts; a group
// reads whole runs of a row where a single grid column read a few pixels of each cache line.
// Parameters: 0 graded, 1 counts (as mirandelScope's), 2 ScopeParams; grid 1 x
// (PREVIEW_COUNT_COPIES x groups of the grid columns of one channel), band slowest.
__kernel void scopeColumns(__global const float4* graded, __global uint* copies, ScopeParams p)
{
    const int parts = p.mode == 1 ? p.columns / 3 : p.columns;
    const int groups = (parts + PREVIEW_SCOPE_GROUP - 1) / PREVIEW_SCOPE_GROUP;
    const int item = (int)get_global_id(1);
    const int band = item / (groups > 0 ? groups : 1);
    if (band >= PREVIEW_COUNT_COPIES || parts < 1 || p.mode > 1)
        return;
    const int low = (item % groups) * PREVIEW_SCOPE_GROUP;
    const int high = min(low + PREVIEW_SCOPE_GROUP, parts);
    __global uint* counts = copies + band * pv_scopeCells(p);
    const int rows = (p.count + p.width - 1) / p.width;
    const int firstRow = (band * rows + PREVIEW_COUNT_COPIES - 1) / PREVIEW_COUNT_COPIES;
    const int endRow = ((band + 1) * rows + PREVIEW_COUNT_COPIES - 1) / PREVIEW_COUNT_COPIES;
    // The picture columns c with c * parts / width == low + k start at starts[k].
    int starts[PREVIEW_SCOPE_GROUP + 1];
    for (int k = 0; k <= high - low; ++k)
        starts[k] = ((low + k) * p.width + parts - 1) / parts;
    for (int row = firstRow; row < endRow; ++row)
        for (int column = starts[0], k = 0; column < starts[high - low]; ++column) {
            const int i = row * p.width + column;
            if (i >= p.count)
                break;
            while (column >= starts[k + 1])
                ++k;
            const int x = low + k;
            const float4 c = graded[i];
            if (!(c.w > 0.0f))
                continue;
            if (p.mode == 1) {
                pv_scopeOwn(counts, p, 0, c.x, x);
                pv_scopeOwn(counts, p, 0, c.y, x + parts);
                pv_scopeOwn(counts, p, 0, c.z, x + 2 * parts);
            } else if (p.colored) {
                pv_scopeOwn(counts, p, 0, c.x, x);
                pv_scopeOwn(counts, p, 1, c.y, x);
                pv_scopeOwn(counts, p, 2, c.z, x);
            } else {
                pv_scopeOwn(counts, p, 0, pv_luma(c), x);
            }
        }
}

// Parameters: 0 graded, 1 counts (PREVIEW_COUNT_COPIES copies of the grid; scopeMerge sums them
// into the first), 2 ScopeParams.
__kernel void mirandelScope(__global const float4* graded, __global uint* copies, ScopeParams p)
{
    const int i = (int)get_global_id(0);
    if (i >= p.count)
        return;
    const float4 c = graded[i];
    if (!(c.w > 0.0f))
        return;
    const int column = i % p.width;
    __global uint* counts = copies + pv_copyOf(i / p.width, (p.count + p.width - 1) / p.width) * pv_scopeCells(p);
    if (p.mode == 0) {
        const int x = column * p.columns / p.width;
        if (p.colored) {
            scopeAdd(counts, p, 0, c.x, x);
            scopeAdd(counts, p, 1, c.y, x);
            scopeAdd(counts, p, 2, c.z, x);
        } else {
            scopeAdd(counts, p, 0, pv_luma(c), x);
        }
    } else if (p.mode == 1) {
        const int band = p.columns / 3;
        const int x = column * band / p.width;
        scopeAdd(counts, p, 0, c.x, x);
        scopeAdd(counts, p, 0, c.y, x + band);
        scopeAdd(counts, p, 0, c.z, x + 2 * band);
    } else if (p.mode == 2) {
        const float y = pv_luma(c);
        const float cb = (c.z - y) / 1.8556f * p.chroma;
        const float cr = (c.x - y) / 1.5748f * p.chroma;
        if (!isfinite(cb) || !isfinite(cr) || fabs(cb) > 0.5f || fabs(cr) > 0.5f)
            return;
        scopeAdd(counts, p, 0, cr + 0.5f, (int)(pv_clamp01(cb + 0.5f) * (float)(p.columns - 1) + 0.5f));
    }
}

// The copies of mirandelScope's grid summed into the first. Parameters: 0 counts, 1 ScopeParams;
// grid: the cells of one copy.
__kernel void scopeMerge(__global uint* copies, ScopeParams p)
{
    const int i = (int)get_global_id(0);
    const int cells = pv_scopeCells(p);
    if (i >= cells)
        return;
    uint sum = 0u;
    for (int k = 0; k < PREVIEW_COUNT_COPIES; ++k)
        sum += copies[k * cells + i];
    copies[i] = sum;
}

// ---- trace images -----------------------------------------------------------------------------

static inline float pv_traceValue(__global const float4* graded, TraceParams p, int row, int v)
{
    const float4 c = graded[row * p.width + v];
    float value = p.channel == 3 ? pv_luma(c) : (p.channel == 0 ? c.x : (p.channel == 1 ? c.y : c.z));
    if (!isfinite(value))
        value = 0.0f;
    return clamp(value, -0.02f, 1.02f);
}

// The texel one step of a segment plots, counted when it lies in the texel columns [low, high) that
// the work item owns.
static inline void pv_plot(__global uint* accumulated, TraceParams p, int low, int high, int x, int y)
{
    if (x >= low && x < high && y >= 0 && y < p.textureHeight)
        accumulated[(y * p.textureWidth + x) * p.planes + p.plane] += 1u;
}

// (int)floor(x) and (int)ceil(x) of a value well inside the int range, as the trace lines' places
// are: a truncation and a comparison, where floor and ceil alone take several steps without
// rounding instructions.
static inline int pv_floorInt(float x)
{
    const int t = (int)x;
    return x < (float)t ? t - 1 : t;
}

static inline int pv_ceilInt(float x)
{
    const int t = (int)x;
    return x > (float)t ? t + 1 : t;
}

// A vertex's place across the trace image: pixel v's centre.
static inline float pv_traceX(TraceParams p, int v)
{
    return ((float)v + 0.5f) / (float)p.width * (float)p.textureWidth;
}

// A value's place down the trace image: level 1 at the centre of the top texel row, level 0 at the
// centre of the bottom one, so that black and white are drawn (on the image's edges they would
// fall between rows, black below the last).
static inline float pv_traceY(TraceParams p, float value)
{
    return (1.0f - value) * (float)(p.textureHeight - 1) + 0.5f;
}

// One segment of a row's line: from (x0, y0) to (x1, y1), one texel per step along the longer
// axis, the end texel left to the next segment. A segment that steps over no texel centre (a
// picture wider than its image) plots the texel of its start: every pixel of a row then counts at
// least once, as the tone's norm, which weighs a count by the texels a pixel takes, assumes. Else a
// flat run would count once a row for all the pixels it holds, and a narrow image of a flat picture
// would fade with its width.
static inline void pv_segment(__global uint* accumulated, TraceParams p, int low, int high, float x0, float x1,
                              float y0, float y1)
{
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    if (fabs(dx) >= fabs(dy)) {
        const int steps = pv_ceilInt(x0 - 0.5f);
        if (steps == pv_ceilInt(x1 - 0.5f)) {
            pv_plot(accumulated, p, low, high, pv_floorInt(x0), pv_floorInt(y0));
            return;
        }
        // Only the steps in the item's columns.
        const int first = max(steps, low);
        const int end = min(pv_ceilInt(x1 - 0.5f), high);
        for (int x = first; x < end; ++x)
            pv_plot(accumulated, p, low, high, x, pv_floorInt(y0 + ((float)x + 0.5f - x0) / dx * dy));
        return;
    }
    const int up = dy < 0.0f;
    const int first = up ? pv_floorInt(y0 - 0.5f) : pv_ceilInt(y0 - 0.5f);
    const int end = up ? pv_floorInt(y1 - 0.5f) : pv_ceilInt(y1 - 0.5f);
    const int step = up ? -1 : 1;
    if (first == end) {
        pv_plot(accumulated, p, low, high, pv_floorInt(x0), pv_floorInt(y0));
        return;
    }
    // A step's fraction of dy lies in [0, 1] (a division within a few ulp of exact keeps it
    // below 1.001), and the place rises with it: where both ends fall in one texel column, so does
    // every step, and no step needs its division.
    const int column = pv_floorInt(x0);
    if (column == pv_floorInt(x0 + 1.001f * dx)) {
        if (column >= low && column < high)
            for (int y = first; y != end; y += step)
                pv_plot(accumulated, p, low, high, column, y);
        return;
    }
    for (int y = first; y != end; y += step)
        pv_plot(accumulated, p, low, high, pv_floorInt(x0 + ((float)y + 0.5f - y0) / dy * dx), y);
}

// The rows' lines, drawn without atomics: each work item draws, for the rows of one band, the
// segments that can reach one strip of PREVIEW_TRACE_STRIP texel columns, and counts only the
// texels in its strip into the band's copy, where no other work item counts. A segment plots
// between its start's texel column less one and its end's plus one, whatever the rounding.
// Parameters: 0 graded, 1 accumulated (PREVIEW_COUNT_COPIES copies of the texture, p.planes
// counters a texel), 2 TraceParams; grid 1 x (PREVIEW_COUNT_COPIES x strips), band slowest.
__kernel void scopeTraceLines(__global const float4* graded, __global uint* copies, TraceParams p)
{
    const int strips = (p.textureWidth + PREVIEW_TRACE_STRIP - 1) / PREVIEW_TRACE_STRIP;
    const int item = (int)get_global_id(1);
    const int band = item / strips;
    if (band >= PREVIEW_COUNT_COPIES || p.width < 2)
        return;
    const int low = (item % strips) * PREVIEW_TRACE_STRIP;
    const int high = min(low + PREVIEW_TRACE_STRIP, p.textureWidth);
    __global uint* accumulated = copies + band * p.textureWidth * p.textureHeight * p.planes;
    const int firstRow = band * p.rows / PREVIEW_COUNT_COPIES;
    const int endRow = (band + 1) * p.rows / PREVIEW_COUNT_COPIES;
    // Segments v whose texel columns can meet [low, high): (v + 1.5) w' / w >= low - 1 and
    // (v + 0.5) w' / w < high + 1 (w' the texture's width), widened by a vertex each way.
    const int firstV = max(0, (low - 1) * p.width / p.textureWidth - 3);
    const int endV = min(p.width - 1, (high + 1) * p.width / p.textureWidth + 2);
    // Runs of segments, the places of their vertices worked out once for all the band's rows.
    for (int run = firstV; run < endV; run += 32) {
        const int runEnd = min(run + 32, endV);
        // A segment's end is the next one's start: v + 1.5 and (v + 1) + 0.5 are the same float.
        float xs[33];
        for (int k = 0; k <= runEnd - run; ++k)
            xs[k] = pv_traceX(p, run + k);
        for (int row = firstRow; row < endRow; ++row) {
            float y0 = pv_traceY(p, pv_traceValue(graded, p, row, run));
            for (int v = run; v < runEnd; ++v) {
                const float y1 = pv_traceY(p, pv_traceValue(graded, p, row, v + 1));
                pv_segment(accumulated, p, low, high, xs[v - run], xs[v - run + 1], y0, y1);
                y0 = y1;
            }
        }
    }
}

// A texel's count of one plane over the copies of scopeTraceLines.
static inline float pv_traceCount(__global const uint* copies, ToneParams p, int i, int plane)
{
    const int stride = p.width * p.height * p.planes;
    uint sum = 0u;
    for (int k = 0; k < PREVIEW_COUNT_COPIES; ++k)
        sum += copies[k * stride + i * p.planes + plane];
    return (float)sum;
}

// Parameters: 0 output (RGBA8 packed, red lowest), 1 ToneParams, 2 accumulated (the copies of
// scopeTraceLines); grid width x height.
__kernel void scopeTraceTone(__global uint* output, ToneParams p, __global const uint* accumulated)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= p.width || y >= p.height)
        return;
    const int i = y * p.width + x;
    const float r = pv_traceCount(accumulated, p, i, 0) * p.norm;
    float4 rgb;
    float alpha;
    if (p.mode == 1) {
        const float cr = traceOpacity(r, p.brightness);
        const float cg = traceOpacity(pv_traceCount(accumulated, p, i, 1) * p.norm, p.brightness);
        const float cb = traceOpacity(pv_traceCount(accumulated, p, i, 2) * p.norm, p.brightness);
        alpha = fmax(cr, fmax(cg, cb));
        const float w = 0.35f * fmin(cr, fmin(cg, cb));
        rgb = make_float4(fmin(alpha, 0.95f * cr + w), fmin(alpha, 0.95f * cg + w), fmin(alpha, 0.95f * cb + w), 0.0f);
    } else {
        alpha = traceOpacity(r, p.brightness);
        const float a2 = alpha * alpha;
        const float hot = a2 * a2 * (p.mode == 2 ? 0.3f : 0.6f);
        rgb = make_float4((p.color[0] + (1.0f - p.color[0]) * hot) * alpha,
                          (p.color[1] + (1.0f - p.color[1]) * hot) * alpha,
                          (p.color[2] + (1.0f - p.color[2]) * hot) * alpha, 0.0f);
    }
    output[i] = pv_byte(rgb.x) | (pv_byte(rgb.y) << 8) | (pv_byte(rgb.z) << 16) | (pv_byte(alpha) << 24);
}

// The layouts of the records as this compiler sees them, for the host's mirrors. Parameters: 0
// eight ints out.
__kernel void previewRecordLayout(__global int* out)
{
    out[0] = (int)sizeof(FrameParams);
    out[1] = (int)sizeof(ScopeParams);
    out[2] = (int)__builtin_offsetof(ScopeParams, chroma);
    out[3] = (int)sizeof(TraceParams);
    out[4] = (int)sizeof(ToneParams);
    out[5] = (int)__builtin_offsetof(ToneParams, color);
    out[6] = (int)__builtin_offsetof(TraceParams, textureHeight);
    out[7] = (int)__builtin_offsetof(FrameParams, windowCount);
}
