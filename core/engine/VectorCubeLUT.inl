// Op 13 of the block interpreter, as qp_cubeLUT: trilinear, or tetrahedral for a negative size.
// Included by VectorInterpreter.inl inside its instruction-set namespace.

#include "core/model/CubeLUTLanes.inl"

inline Block cubeLUT(const float* o, const Block& c)
{
    const int signedSize = (int)o[0];
    const LutLanes lut{o + 8, signedSize < 0 ? -signedSize : signedSize, 3, {o[2], o[3], o[4]}, {o[5], o[6], o[7]}};
    // The value after the last texel, which the texel loads read, is the next op of the list.
    Block s = c;
    if (signedSize > 0)
        lutLanesTrilinear(lut, s.r, s.g, s.b);
    else
        lutLanesTetrahedral(lut, s.r, s.g, s.b);
    const float intensity = o[1];
    return {c.r + (s.r - c.r) * intensity, c.g + (s.g - c.g) * intensity, c.b + (s.b - c.b) * intensity};
}
