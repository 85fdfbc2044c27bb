// The by-value arguments of the preview kernels of QuorinPreview.cl. Included by the kernel text
// (OpenCL C and its C++ build) and by the host (app/preview/PreviewRecords.hpp, which checks the
// layout), so it keeps to what both languages read alike: int and float fields, no initialisers.

#ifndef QUORIN_PREVIEW_PARAMETERS_H
#define QUORIN_PREVIEW_PARAMETERS_H

// The counting kernels add into this many copies of their counters, one per band of rows, so that
// work items running at once rarely add to the same counter; the copies are summed afterwards.
#define PREVIEW_COUNT_COPIES 8
// Pixels one work item of mirandelFrame shows, one after the other.
#define PREVIEW_FRAME_RUN 8
// Grid columns of the waveform or parade one work item of scopeColumns counts into.
#define PREVIEW_SCOPE_GROUP 8
// Texel columns of the trace image one work item of scopeTraceLines draws into.
#define PREVIEW_TRACE_STRIP 64
// The curve histogram's copies of its counters, one per work item of previewHistogram.
#define PREVIEW_HISTOGRAM_COPIES 64
// Counters of the curve histogram: 3 x 256 channel levels, 360 hues, 256 luma levels.
#define PREVIEW_HISTOGRAM_COUNTERS 1384

typedef struct FrameParams {
    int count;       // pixels
    int histogram;   // 1: count the curve histogram, 2: from samples already graded (previewHistogram)
    int gamutSize;   // edge of the gamut texture
    int windowCount; // floats of the window parameters
} FrameParams;

typedef struct ScopeParams {
    int width;
    int count;
    int mode; // 0 waveform, 1 parade, 2 vectorscope
    int columns;
    int levels;
    int colored;
    float chroma;
    int pad;
} ScopeParams;

typedef struct TraceParams {
    int width;        // pixels a row of the graded picture
    int rows;         // its rows
    int channel;      // 0, 1, 2 red, green, blue; 3 Rec.709 luma
    int plane;        // the accumulation plane the lines count into
    int textureWidth; // the trace image
    int textureHeight;
    int planes; // counters a texel
    int pad1;
} TraceParams;

typedef struct ToneParams {
    int mode; // 0 white waveform, 1 coloured waveform, 2 parade
    float brightness;
    float norm;
    int width;
    int height;
    int planes; // counters a texel
    int pad1;
    int pad2;
    float color[4]; // the trace colour, red first
} ToneParams;

#endif
