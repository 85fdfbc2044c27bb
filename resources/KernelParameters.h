// The data that crosses between the host and the kernels of QuorinPro.cl: the opcodes of the op
// list and the by-value kernel arguments. Included by the kernel text (OpenCL C and its C++ build)
// and by the host (core/engine/KernelParameters.hpp, which checks the layout), so it keeps to what
// both languages read alike: int, unsigned int and float fields, no initialisers, no bool.

#ifndef QUORIN_KERNEL_PARAMETERS_H
#define QUORIN_KERNEL_PARAMETERS_H

// Opcodes of the op list; each is followed by its operands. kOpLast is the largest.
enum QpOpcode {
    kOpEnd = 0,
    kOpGain = 1,
    kOpMatrix = 2,
    kOpWheels = 3,
    kOpEncode = 4,
    kOpDecode = 5,
    kOpCurve = 6,
    kOpContrast = 7,
    kOpSaturation = 8,
    kOpTransform = 9,
    kOpToneCurve = 10,
    kOpGamutLUT = 11,
    kOpPrimaries = 12,
    kOpCubeLUT = 13,
    kOpHueCurves = 14,
    kOpSharpen = 15,
    kOpLocal = 16,
    kOpDenoise = 17,
    kOpKeyBegin = 18,
    kOpKeyEnd = 19,
    kOpKeyMatte = 20,
    kOpKeyMix = 21,
    kOpCurveLuma = 22,
    kOpWindowBegin = 23,
    kOpWindowEnd = 24,
    kOpLast = 24
};

// The arguments of mirandelApply that are not buffers.
typedef struct Place {
    int width;         // pixels per row of input and output
    int height;        // rows of input and output
    int originX;       // position of the buffers' first pixel in the picture
    int originY;
    int pictureWidth;  // the whole picture, for the place of window masks
    int pictureHeight;
    int start;         // op-list position to run from
    int gamutSize;     // edge of the gamut texture
} Place;

typedef struct SpatialFrame {
    int width;
    int height;
    int format;      // of every texture of the pass but the segment's input: 0 rgba32Float, 1 rgba16Float
    int inputFormat; // of the segment's input texture
} SpatialFrame;

typedef struct SpatialBlurShape {
    unsigned int radius;
    unsigned int direction; // 0 along rows, 1 along columns
} SpatialBlurShape;

// Three detail bands with coring; the strength is amount x blend.
typedef struct SpatialSharpen {
    float strength;
    float fine;
    float medium;
    float large;
    float chroma;
    float coringLevel;
    float coringSoftness;
    float last; // 1 on the last pass of a grade; changes no colour
} SpatialSharpen;

#define QP_LOCAL_CURVE_SAMPLES 65

// Local contrast: strengths / 100, then the two curve families sampled at 65 points over [0, 1].
typedef struct SpatialLocal {
    float shadows;
    float highlights;
    float midDetail;
    float last;
    float logEncoded; // 0 or 1
    float unused[3];
    float shadowCurve[QP_LOCAL_CURVE_SAMPLES];
    float highlightCurve[QP_LOCAL_CURVE_SAMPLES];
} SpatialLocal;

// One one-dimensional noise reduction pass.
typedef struct SpatialNoise {
    float pixelRadius;
    float sigma;
    float lumaCut;
    float chromaCut;
    float blend;
    float vertical; // 0 along rows, 1 along columns
    float last;
    float lumaSoftness;
    float chromaSoftness;
    float patch; // the guide's half window
} SpatialNoise;

// Where the input texture lies in the whole picture, in picture pixels: the centre of texture
// pixel (x, y) is at (xOrigin + xStep (x + 0.5), yOrigin + yStep (y + 0.5)).
typedef struct SpatialPlace {
    float xOrigin;
    float yOrigin;
    float xStep;
    float yStep;
    float width;
    float height;
} SpatialPlace;

// The blend of a qualifier bracket by its refined key: the finesse's levels.
typedef struct SpatialKeyMix {
    float low;
    float high;
    float cleanBlack;
    float cleanWhite;
    float last;
} SpatialKeyMix;

// The plug-in's tile render (mirandelTile): the output tile inside its input texture, and what the
// pass does with the pixels.
typedef struct MirandelTile {
    int width;        // output pixels per row
    int height;       // output rows
    int sourceWidth;  // input pixels per row
    int sourceHeight; // input rows
    int offsetX;      // input pixel under the output's first pixel
    int offsetY;
    int mode;         // 0 and 1 the uniforms, 2 the cube, 4 the input as it is (graded before)
    int inputFormat;  // 0 rgba32Float, 1 rgba16Float
    int outputFormat; // 0 rgba32Float, 1 rgba16Float, 2 bgra8Unorm
    int lutSize;      // edge of the cube
} MirandelTile;

// The bilinear reduction of a picture (mirandelScale), input pixel centres mapped onto output ones.
typedef struct MirandelScale {
    int sourceWidth;
    int sourceHeight;
    int width;
    int height;
    int inputFormat; // 0 rgba32Float, 1 rgba16Float; the output is rgba16Float
} MirandelScale;

#endif
