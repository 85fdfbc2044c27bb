// exp2 and log2 over a block, inline so that a block's colour stays in registers around them (a
// call into a vector maths library saves every vector register). Included by
// VectorInterpreter.inl after its lane-wise basics (V, VI, sel, bits, fromBits, visnan).
//
// Both are within 2 ulp of the correctly rounded result over every float (the polynomials' own
// error is below 4e-9 relative, the rest is the float arithmetic), denormal arguments and results
// included, with libm's special values: exp2(NaN) = NaN, exp2(inf) = inf, exp2(-inf) = 0;
// log2 of NaN or a negative is NaN, of +-0 is -inf, of inf is inf. VectorInterpreterTests
// sweeps them against libm.

// a * b + c, fused where the instruction set has it.
QP_INLINE V madd(V a, V b, V c)
{
#if QP_ISA == 4
    return (V)_mm512_fmadd_ps((__m512)a, (__m512)b, (__m512)c);
#elif QP_ISA == 3
    return (V)_mm256_fmadd_ps((__m256)a, (__m256)b, (__m256)c);
#else
    return a * b + c;
#endif
}

QP_INLINE V vexp2(V x)
{
    // 2^x = 2^f 2^n with n the nearest integer, |f| <= 1/2. Arguments are held to where 2^x is 0
    // or infinite in float either way, so that n fits the scaling below.
    const V held = vmin(vmax(x, splat(-160.0f)), splat(130.0f));
    // Adding and taking away 1.5 * 2^23 rounds to the nearest integer (ties to even).
    const V n = (held + 12582912.0f) - 12582912.0f;
    const V f = held - n;
    // Taylor's series of 2^f to the 7th power: the first term left out is below 4e-9 of the result.
    V p = splat(1.5252734e-5f);
    p = madd(p, f, splat(1.5403530e-4f));
    p = madd(p, f, splat(1.3333558e-3f));
    p = madd(p, f, splat(9.6181291e-3f));
    p = madd(p, f, splat(5.5504109e-2f));
    p = madd(p, f, splat(2.4022651e-1f));
    p = madd(p, f, splat(6.9314718e-1f));
    p = madd(p, f, splat(1.0f));
    // 2^n as two normal factors, so that a denormal result is rounded once, by the last product.
    const VI k = toInt(n);
    const VI half = k >> 1;
    const V first = fromBits((half + 127) << 23);
    const V second = fromBits((k - half + 127) << 23);
    return sel(visnan(x), x, p * first * second);
}

QP_INLINE V vlog2(V x)
{
    // Denormals scaled into the normal range first.
    const VI tiny = x < 1.17549435e-38f;
    const V normal = sel(tiny, x * 8388608.0f, x);
    const VI b = bits(normal);
    // normal = m 2^e with m in [sqrt(1/2), sqrt(2)).
    const VI mantissa = (b & 0x007fffff) | 0x3f800000;
    const VI high = fromBits(mantissa) > 1.41421356f;
    const V m = sel(high, fromBits(mantissa) * 0.5f, fromBits(mantissa));
    const VI e = ((b >> 23) & 0xff) - 127 - (tiny & 23) - high;
    // With f = m - 1 (exact) and t = f / (m + 1), |t| <= 0.1716: ln m = 2t + 2t^3/3 + 2t^5/5 + ...
    // = f - t (f - q), q = 2t^2/3 + 2t^4/5 + ..., the exact f carrying most of it; to t^9 the first
    // term left out is below 3e-9 of the result.
    const V f = m - 1.0f;
    const V t = f / (m + 1.0f);
    const V t2 = t * t;
    V q = splat(0.22222222f);
    q = madd(q, t2, splat(0.28571429f));
    q = madd(q, t2, splat(0.4f));
    q = madd(q, t2, splat(0.66666667f));
    q = q * t2;
    const V ln = f - t * (f - q);
    const V r = madd(ln, splat(1.44269504f), toFloat(e));
    const float inf = __builtin_inff();
    V out = sel(x == inf, splat(inf), r);
    out = sel(x == 0.0f, splat(-inf), out);
    return sel((x < 0.0f) | visnan(x), splat(__builtin_nanf("")), out);
}
