// Cube LUT sampling in float lanes, shared by the CPU device's op-list interpreter and CubeLUT's
// float path. Included inside a namespace of one instruction-set build, after it defines QP_ISA
// (0, 3 or 4), QP_LANES, the lane vectors V (float) and VI (int32) of QP_LANES lanes, and
// <immintrin.h> where QP_ISA is not 0. The maths follow qp_cubeLUT of the kernel text comparison
// for comparison and sum for sum.

#define QP_LUT_INLINE inline __attribute__((always_inline))

// One axis, as qp_lutAxis: the cell index and the place in it; NaN counts as the bottom.
QP_LUT_INLINE V lutLaneAxis(V x, float lo, float hi, int size, VI& index)
{
    const float top = (float)(size - 1);
    V s = (x - lo) * (top / (hi - lo));
    s = s > 0.0f ? s : V{};
    s = s > top ? V{} + top : s;
    const VI i = __builtin_convertvector(s, VI);
    const VI last = VI{} + (size - 2);
    index = i < last ? i : last;
    return s - __builtin_convertvector(index, V);
}

// Texel offsets of each lane, through memory: extracting each lane with shuffles competes with
// the transposes of lutLaneTexels for their ports (the empty asm keeps the compiler from turning
// the loads back into extractions).
struct LaneOffsets {
    alignas(64) int32_t at[QP_LANES];
};

QP_LUT_INLINE LaneOffsets lutLaneOffsets(VI offsets)
{
    LaneOffsets o;
    std::memcpy(o.at, &offsets, sizeof o.at);
    __asm__("" : "+m"(o.at));
    return o;
}

// The R, G and B of the texel at float offset at[k] + add of each lane. The float after the three
// is read too (it must exist) and dropped: one four-float load per lane, then a transpose, costs
// far less than three gathers.
QP_LUT_INLINE void lutLaneTexels(const float* values, const LaneOffsets& offsets, int add, V& r, V& g, V& b)
{
    const float* t = values + add;
    const int32_t* at = offsets.at;
#if QP_ISA == 4
    __m512 z[4];
    for (int k = 0; k < 4; ++k) {
        // Lane j of z[k] holds the texel of pixel 4j + k.
        z[k] = _mm512_zextps128_ps512(_mm_loadu_ps(t + at[k]));
        z[k] = _mm512_insertf32x4(z[k], _mm_loadu_ps(t + at[4 + k]), 1);
        z[k] = _mm512_insertf32x4(z[k], _mm_loadu_ps(t + at[8 + k]), 2);
        z[k] = _mm512_insertf32x4(z[k], _mm_loadu_ps(t + at[12 + k]), 3);
    }
    // unpacklo/unpackhi and shuffle_ps within each 128-bit lane (GCC 12's intrinsics of these
    // start from an undefined vector, which -Wmaybe-uninitialized reports).
    const V z0 = (V)z[0], z1 = (V)z[1], z2 = (V)z[2], z3 = (V)z[3];
    const V rg01 = __builtin_shufflevector(z0, z1, 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
    const V b01 = __builtin_shufflevector(z0, z1, 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    const V rg23 = __builtin_shufflevector(z2, z3, 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
    const V b23 = __builtin_shufflevector(z2, z3, 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    r = __builtin_shufflevector(rg01, rg23, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
    g = __builtin_shufflevector(rg01, rg23, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
    b = __builtin_shufflevector(b01, b23, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
#elif QP_ISA == 3
    static_assert(QP_LANES == 8);
    __m256 z[4];
    for (int k = 0; k < 4; ++k)
        z[k] = _mm256_set_m128(_mm_loadu_ps(t + at[4 + k]), _mm_loadu_ps(t + at[k]));
    const __m256 rg01 = _mm256_unpacklo_ps(z[0], z[1]);
    const __m256 b01 = _mm256_unpackhi_ps(z[0], z[1]);
    const __m256 rg23 = _mm256_unpacklo_ps(z[2], z[3]);
    const __m256 b23 = _mm256_unpackhi_ps(z[2], z[3]);
    r = (V)_mm256_shuffle_ps(rg01, rg23, 0x44);
    g = (V)_mm256_shuffle_ps(rg01, rg23, 0xee);
    b = (V)_mm256_shuffle_ps(b01, b23, 0x44);
#else
    for (int k = 0; k < QP_LANES; ++k) {
        r[k] = t[at[k]];
        g[k] = t[at[k] + 1];
        b[k] = t[at[k] + 2];
    }
#endif
}

// A cube of `size` points per axis whose texels lie `texel` floats apart (3 or 4), red fastest,
// and whose domain runs from lo to hi per channel; r, g and b are replaced by the sample.
struct LutLanes {
    const float* values;
    int size;
    int texel;
    float lo[3];
    float hi[3];
};

QP_LUT_INLINE VI lutLaneOrigin(const LutLanes& lut, V& r, V& g, V& b)
{
    VI ir;
    VI ig;
    VI ib;
    r = lutLaneAxis(r, lut.lo[0], lut.hi[0], lut.size, ir);
    g = lutLaneAxis(g, lut.lo[1], lut.hi[1], lut.size, ig);
    b = lutLaneAxis(b, lut.lo[2], lut.hi[2], lut.size, ib);
    return lut.texel * ir + ig * (lut.texel * lut.size) + ib * (lut.texel * lut.size * lut.size);
}

QP_LUT_INLINE void lutLaneMix(V& r, V& g, V& b, V r1, V g1, V b1, V t)
{
    r = r + (r1 - r) * t;
    g = g + (g1 - g) * t;
    b = b + (b1 - b) * t;
}

inline void lutLanesTrilinear(const LutLanes& lut, V& r, V& g, V& b)
{
    V fr = r;
    V fg = g;
    V fb = b;
    const VI base = lutLaneOrigin(lut, fr, fg, fb);
    const int dr = lut.texel;
    const int dg = lut.texel * lut.size;
    const int db = dg * lut.size;
    // The four edges along red, then along green, then blue.
    V er[4];
    V eg[4];
    V eb[4];
    const int corners[4] = {0, dg, db, db + dg};
    const LaneOffsets at = lutLaneOffsets(base);
    for (int k = 0; k < 4; ++k) {
        V r1;
        V g1;
        V b1;
        lutLaneTexels(lut.values, at, corners[k], er[k], eg[k], eb[k]);
        lutLaneTexels(lut.values, at, corners[k] + dr, r1, g1, b1);
        lutLaneMix(er[k], eg[k], eb[k], r1, g1, b1, fr);
    }
    lutLaneMix(er[0], eg[0], eb[0], er[1], eg[1], eb[1], fg);
    lutLaneMix(er[2], eg[2], eb[2], er[3], eg[3], eb[3], fg);
    lutLaneMix(er[0], eg[0], eb[0], er[2], eg[2], eb[2], fb);
    r = er[0];
    g = eg[0];
    b = eb[0];
}

inline void lutLanesTetrahedral(const LutLanes& lut, V& r, V& g, V& b)
{
    V fr = r;
    V fg = g;
    V fb = b;
    const VI base = lutLaneOrigin(lut, fr, fg, fb);
    const int dr = lut.texel;
    const int dg = lut.texel * lut.size;
    const int db = dg * lut.size;
    // The six tetrahedra of the kernel's branches, each lane its own.
    const VI gr = fg < fr;
    const VI gb = fg > fb;
    const VI rb = fr > fb;
    const VI gb2 = fg < fb;
    const VI rb2 = fr < fb;
    const VI caseA = gr & gb;
    const VI caseB = gr & ~gb & rb;
    const VI caseC = gr & ~gb & ~rb;
    const VI caseD = ~gr & gb2;
    const VI caseE = ~gr & ~gb2 & rb2;
    const VI caseF = ~(gr | gb2 | rb2);
    const VI rOrB = caseA | caseB;
    const VI bOnly = caseC | caseD;
    const V wa = rOrB ? fr : (bOnly ? fb : fg);
    const VI a = rOrB ? VI{} + dr : (bOnly ? VI{} + db : VI{} + dg);
    const V wb = (caseA | caseD) ? fg : ((caseB | caseE) ? fb : fr);
    const VI ab = (caseA | caseF) ? VI{} + (dr + dg) : ((caseB | caseC) ? VI{} + (dr + db) : VI{} + (dg + db));
    const V wc = (caseA | caseF) ? fb : ((caseB | caseC) ? fg : fr);
    V r0, g0, b0, rA, gA, bA, rB, gB, bB, r1, g1, b1;
    const LaneOffsets at0 = lutLaneOffsets(base);
    const LaneOffsets atA = lutLaneOffsets(base + a);
    const LaneOffsets atB = lutLaneOffsets(base + ab);
    lutLaneTexels(lut.values, at0, 0, r0, g0, b0);
    lutLaneTexels(lut.values, atA, 0, rA, gA, bA);
    lutLaneTexels(lut.values, atB, 0, rB, gB, bB);
    lutLaneTexels(lut.values, at0, dr + dg + db, r1, g1, b1);
    r = r0 + (rA - r0) * wa + (rB - rA) * wb + (r1 - rB) * wc;
    g = g0 + (gA - g0) * wa + (gB - gA) * wb + (g1 - gB) * wc;
    b = b0 + (bA - b0) * wa + (bB - bA) * wb + (b1 - bB) * wc;
}

#undef QP_LUT_INLINE
